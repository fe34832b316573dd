/*
 * Lays a secure-entry text field over the container's bounds as its only direct child, sends each
 * addSubview into that field's canvas, and reports hits on the field or canvas as hits on the
 * container.
 */
#include "platform/uikit/capture_protected_view.hpp"

namespace uikit {

CaptureProtectedView::CaptureProtectedView() : CaptureProtectedView(Rect{}) {}

CaptureProtectedView::CaptureProtectedView(Rect frame) : UIView(frame), field_(std::make_shared<UITextField>(bounds())) {
    field_->setSecureTextEntry(true);
    // addSubviewDirectly is needed here because the overridden addSubview would put the field into
    // its own canvas.
    addSubviewDirectly(field_);
}

bool CaptureProtectedView::addSubview(std::shared_ptr<UIView> view) {
    return canvas().addSubview(std::move(view));
}

std::shared_ptr<UIView> CaptureProtectedView::touchTarget(std::shared_ptr<UIView> hit) {
    if (hit == field_ || hit.get() == &canvas()) {
        return shared_from_this();
    }
    return hit;
}

void CaptureProtectedView::layoutSubviews() { field_->setFrame(bounds()); }

}  // namespace uikit
