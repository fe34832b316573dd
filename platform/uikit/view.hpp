#pragma once
// Stands for UIView: a node of the view tree with a frame in its superview's coordinates, ordered
// subviews and a weak link to its superview. Here it only keeps the tree and answers hit tests; it
// draws nothing (rendering belongs to the window-server stand-in). addSubview and hitTest are virtual
// so that a container can place its children elsewhere (a secure canvas, say) and still route touches.
// Views belong to the main thread, as on the phone; nothing here locks.

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/geometry.hpp"

namespace uikit {

class UIView : public std::enable_shared_from_this<UIView> {
public:
    UIView() = default;
    explicit UIView(Rect frame) : frame_(frame) {}
    virtual ~UIView() = default;
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    Rect frame() const { return frame_; }
    void setFrame(Rect frame) { frame_ = frame; }
    // The view's own coordinate space: origin zero, the frame's size.
    Rect bounds() const { return Rect{{}, frame_.size}; }

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

    // A free-form name for tests and logs (the phone's accessibility identifier).
    const std::string& accessibilityIdentifier() const { return identifier_; }
    void setAccessibilityIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

    // Adds `view` as the last subview, taking it from its previous superview first.
    virtual void addSubview(std::shared_ptr<UIView> view);
    void insertSubviewAt(std::shared_ptr<UIView> view, std::size_t index);
    void removeFromSuperview();

    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    bool isDescendantOf(const UIView& ancestor) const;

    // The deepest visible view under `point` (in this view's coordinates), front-most subview first;
    // null when the point lies outside this view or the view is hidden.
    virtual std::shared_ptr<UIView> hitTest(Point point);
    virtual bool pointInside(Point point) const { return bounds().contains(point); }

protected:
    // For containers that re-parent: adds to this view's own list, bypassing an override of addSubview.
    void addSubviewDirectly(std::shared_ptr<UIView> view);

private:
    void detachFromSuperview();

    Rect frame_;
    bool hidden_ = false;
    std::string identifier_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::weak_ptr<UIView> superview_;
};

}  // namespace uikit
