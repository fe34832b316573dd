#include "platform/uikit/screen.hpp"

#include "platform/uikit/notification_center.hpp"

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

void UIScreen::setCaptured(bool captured) {
    // exchange: of two threads setting the same new value, only one saw the change and posts.
    if (captured_.exchange(captured) == captured) {
        return;
    }
    auto runner = notificationRunner();
    auto post = [] { NSNotificationCenter::defaultCenter().postNotificationName(UIScreenCapturedDidChangeNotification); };
    if (runner) {
        // A runner that has shut down has no observers left to run them.
        static_cast<void>(runner->post(post));
    } else {
        post();
    }
}

void UIScreen::setNotificationRunner(dispatch::TaskRunnerRef runner) {
    std::lock_guard lock(mutex_);
    notificationRunner_ = std::move(runner);
}

dispatch::TaskRunnerRef UIScreen::notificationRunner() const {
    std::lock_guard lock(mutex_);
    return notificationRunner_.lock();
}

void UIScreen::reset() {
    setBoundsSize(kDefaultSize);
    brightness_.store(kDefaultBrightness);
    captured_.store(false);
}

}  // namespace uikit
