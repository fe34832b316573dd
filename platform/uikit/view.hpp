#pragma once
// Stands for UIView: a node of the view tree with a frame in its superview's coordinates, ordered
// subviews and a weak link to its superview. Here it only keeps the tree and answers hit tests; it
// draws nothing (rendering belongs to the window-server stand-in). addSubview is virtual so that a
// container can place its children elsewhere (a secure canvas, say), and touchTarget lets it still
// route touches; layoutSubviews runs whenever the view's size changes, so a container can keep inner
// views pinned to its edges. A view may add subviews from its own constructor: the superview link is
// a plain pointer that the superview clears when it goes. Views belong to the main thread, as on the
// phone; nothing here locks.
//
// A script decides how deep a tree grows, so nothing here recurses over it: hit tests and tearing a
// tree down walk it with a list of their own, and the cycle check that guards every add costs a step
// per view at most, and one step when a chain grows at either end.

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/geometry.hpp"

namespace uikit {

class UIView : public std::enable_shared_from_this<UIView> {
public:
    UIView() = default;
    explicit UIView(Rect frame) : frame_(frame) {}
    virtual ~UIView();
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    Rect frame() const { return frame_; }
    // Calls layoutSubviews when the size changes.
    void setFrame(Rect frame);
    // The view's own coordinate space: origin zero, the frame's size.
    Rect bounds() const { return Rect{{}, frame_.size}; }

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

    // A free-form name for tests and logs (the phone's accessibility identifier).
    const std::string& accessibilityIdentifier() const { return identifier_; }
    void setAccessibilityIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

    // Adds `view` as the last subview, taking it from its previous superview first. Answers false, and
    // changes nothing, when `view` is null, this view or one of its ancestors (a cycle would never be
    // freed).
    virtual bool addSubview(std::shared_ptr<UIView> view);
    bool insertSubviewAt(std::shared_ptr<UIView> view, std::size_t index);
    void removeFromSuperview();

    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    // Null also while the superview is still being constructed.
    std::shared_ptr<UIView> superview() const;
    bool isDescendantOf(const UIView& ancestor) const;

    // The deepest visible view under `point` (in this view's coordinates), front-most subview first,
    // as each view on the way answers through touchTarget; null when the point lies outside this view
    // or the view is hidden.
    std::shared_ptr<UIView> hitTest(Point point);
    virtual bool pointInside(Point point) const { return bounds().contains(point); }

protected:
    // The view that takes a touch whose deepest view `hit` is this view or lies inside it; the base
    // answers `hit`. A container whose inner machinery must not be touched answers itself for it.
    virtual std::shared_ptr<UIView> touchTarget(std::shared_ptr<UIView> hit) { return hit; }

    // Lays out the subviews for the current bounds; the base does nothing.
    virtual void layoutSubviews() {}

    // For containers that re-parent: adds to this view's own list, bypassing an override of addSubview.
    bool addSubviewDirectly(std::shared_ptr<UIView> view);

private:
    void detachFromSuperview();
    // Whether `view` is this view or one of its ancestors.
    bool isSelfOrAncestor(const UIView& view) const;

    Rect frame_;
    bool hidden_ = false;
    std::string identifier_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    UIView* superview_ = nullptr;  // owns this view through its subviews_
};

}  // namespace uikit
