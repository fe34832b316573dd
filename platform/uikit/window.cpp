/*
 * Holds the root controller's view as the window's content. Records the key window in one
 * process-wide weak slot, so a destroyed window stops being key without clearing it.
 */
#include "platform/uikit/window.hpp"

namespace uikit {
namespace {

std::weak_ptr<UIWindow>& keyWindowSlot() {
    static std::weak_ptr<UIWindow> slot;
    return slot;
}

}  // namespace

// Windows start hidden; makeKeyAndVisible shows them.
UIWindow::UIWindow(Rect frame) : UIView(frame) { setHidden(true); }

UIWindow::~UIWindow() = default;

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
    // isViewLoaded is checked first, because view() would make a fresh view only to remove it.
    if (rootViewController_ && rootViewController_->isViewLoaded()) {
        rootViewController_->view()->removeFromSuperview();
    }
    rootViewController_ = std::move(controller);
    if (rootViewController_) {
        const auto& content = rootViewController_->view();
        content->setFrame(bounds());
        addSubviewDirectly(content);
    }
}

void UIWindow::makeKeyAndVisible() {
    setHidden(false);
    // shared_from_this requires the window to be owned by a shared_ptr already.
    keyWindowSlot() = std::static_pointer_cast<UIWindow>(shared_from_this());
}

bool UIWindow::isKeyWindow() const { return keyWindowSlot().lock().get() == this; }

std::shared_ptr<UIWindow> UIWindow::keyWindow() { return keyWindowSlot().lock(); }

}  // namespace uikit
