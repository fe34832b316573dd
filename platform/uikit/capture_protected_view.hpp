#pragma once
// Stands for the screenshot-protected container view of the phone build: a view whose content the
// system leaves out of screenshots, screen recordings and mirrored output while showing it on screen.
// How it works here, as there: its initialiser lays a secure-entry text field over its whole bounds
// (kept pinned to its four edges whenever its size changes), and from then on every view added with
// addSubview goes into that field's secure canvas instead of into the container itself. Touches still
// reach the children: hit-testing walks through the field and its canvas, and a point over none of the
// children hits the container, never the field or the canvas. addSubview is the way in; the field
// itself is the container's only direct subview.

#include <memory>
#include <vector>

#include "platform/uikit/text_field.hpp"
#include "platform/uikit/view.hpp"

namespace uikit {

class CaptureProtectedView : public UIView {
public:
    CaptureProtectedView();
    explicit CaptureProtectedView(Rect frame);

    // Places `view` into the secure canvas, as its last subview.
    bool addSubview(std::shared_ptr<UIView> view) override;

    // The views added to the container, in the order added.
    const std::vector<std::shared_ptr<UIView>>& protectedSubviews() const { return canvas().subviews(); }
    const std::shared_ptr<UITextField>& secureField() const { return field_; }

protected:
    void layoutSubviews() override;
    // The field and its canvas are the container's own machinery, not something to touch.
    std::shared_ptr<UIView> touchTarget(std::shared_ptr<UIView> hit) override;

private:
    UIView& canvas() const { return *field_->canvasView(); }

    std::shared_ptr<UITextField> field_;
};

}  // namespace uikit
