#include "platform/runtime/app_delegate_base.hpp"

#include "platform/foundation/bundle.hpp"
#include "platform/runtime/root_view.hpp"
#include "platform/uikit/screen.hpp"
#include "platform/uikit/view_controller.hpp"

namespace runtime {

AppDelegateBase::~AppDelegateBase() { invalidate(); }

bool AppDelegateBase::didFinishLaunchingWithOptions(uikit::UIApplication&, const uikit::LaunchOptions& launchOptions) {
    if (automaticallyLoadWindow_) {
        loadReactNativeWindow(launchOptions);
    }
    return true;
}

void AppDelegateBase::loadReactNativeWindow(const uikit::LaunchOptions& launchOptions) {
    bridge_ = std::make_unique<Bridge>(*this, launchOptions);
    auto rootView = createRootViewWithBridge(*bridge_, moduleName_, initialProps_);
    auto controller = std::make_shared<uikit::UIViewController>();
    controller->setView(rootView);
    window_ = std::make_shared<uikit::UIWindow>(uikit::UIScreen::mainScreen().bounds());
    window_->setRootViewController(controller);
    window_->makeKeyAndVisible();
}

std::filesystem::path AppDelegateBase::sourceURLForBridge(Bridge&) { return bundleURL(); }

std::filesystem::path AppDelegateBase::bundleURL() {
    auto path = foundation::Bundle::main().pathForResource("main", "jsbundle");
    return path ? *path : foundation::Bundle::main().resourcePath() / "main.jsbundle";
}

std::shared_ptr<uikit::UIView> AppDelegateBase::createRootViewWithBridge(Bridge& bridge, const std::string& moduleName,
                                                                         const ValueMap& initProps) {
    return RootView::make(bridge, moduleName, initProps);
}

void AppDelegateBase::invalidate() {
    if (bridge_) {
        bridge_->invalidate();
    }
}

}  // namespace runtime
