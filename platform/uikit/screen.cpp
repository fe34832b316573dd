#include "platform/uikit/screen.hpp"

namespace uikit {

UIScreen& UIScreen::mainScreen() {
    static UIScreen screen;
    return screen;
}

Rect UIScreen::bounds() const {
    std::lock_guard lock(mutex_);
    return Rect{{}, size_};
}

void UIScreen::setBoundsSize(Size size) {
    std::lock_guard lock(mutex_);
    size_ = size;
}

void UIScreen::setCaptured(bool captured) { captured_.store(captured); }

void UIScreen::reset() {
    setBoundsSize(kDefaultSize);
    scale_.store(3.0);
    brightness_.store(kDefaultBrightness);
    captured_.store(false);
}

}  // namespace uikit
