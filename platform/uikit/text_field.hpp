#pragma once
// Stands for UITextField as far as its secure text entry matters here: the field draws its content
// into an internal canvas view, and while secure entry is on the window server leaves that canvas,
// with everything inside it, out of screenshots, screen recordings and mirrored output, while the
// screen still shows it. The canvas always covers the field's whole bounds. No text, editing,
// keyboard or focus: nothing here handles input.

#include <memory>

#include "platform/uikit/view.hpp"

namespace uikit {

// The field's internal canvas. The window server asks it whether its content may be captured.
class TextFieldCanvas final : public UIView {
public:
    bool isSecure() const { return secure_; }

private:
    friend class UITextField;
    bool secure_ = false;
};

class UITextField : public UIView {
public:
    UITextField();
    explicit UITextField(Rect frame);

    bool isSecureTextEntry() const { return canvas_->isSecure(); }
    void setSecureTextEntry(bool secure) { canvas_->secure_ = secure; }

    // The internal canvas; views placed into it are drawn as the field's content.
    const std::shared_ptr<TextFieldCanvas>& canvasView() const { return canvas_; }

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<TextFieldCanvas> canvas_;
};

}  // namespace uikit
