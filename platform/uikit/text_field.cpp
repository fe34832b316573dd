/*
 * Builds the field's canvas and keeps it covering the field's bounds, both at construction and on
 * each resize.
 */
#include "platform/uikit/text_field.hpp"

namespace uikit {

UITextField::UITextField() : UITextField(Rect{}) {}

UITextField::UITextField(Rect frame) : UIView(frame), canvas_(std::make_shared<TextFieldCanvas>()) {
    canvas_->setFrame(bounds());
    addSubviewDirectly(canvas_);
}

void UITextField::layoutSubviews() { canvas_->setFrame(bounds()); }

}  // namespace uikit
