/*
 * Implements the base delegate's launch, push and termination handlers. Launch builds the bridge
 * first, then the root view through its hook, then the controller and the window. The delegate
 * owns the bridge, and it must be ended before the delegate is destroyed; the destructor only
 * checks this.
 */
#include "platform/runtime/app_delegate_base.hpp"

#include <cassert>

#include "platform/foundation/files/bundle.hpp"
#include "platform/runtime/root_view.hpp"
#include "platform/uikit/screen.hpp"
#include "platform/uikit/view_controller.hpp"

namespace runtime {

// The check passes when no bridge was ever made or when it has already been invalidated.
AppDelegateBase::~AppDelegateBase() {
    // Ending the bridge here would be too late: the parts of a derived delegate are gone by now, and
    // the script's thread may still be calling them (bridgeDidBecomeIdle).
    assert((!bridge_ || !bridge_->isValid()) && "end the bridge (applicationWillTerminate) before destroying it");
}

void AppDelegateBase::applicationWillTerminate(uikit::UIApplication&) { invalidate(); }

// With automatic loading off, no bridge is created and bridge() stays null, yet the answer is
// still true.
bool AppDelegateBase::didFinishLaunchingWithOptions(uikit::UIApplication&, const uikit::LaunchOptions& launchOptions) {
    if (automaticallyLoadWindow_) {
        loadReactNativeWindow(launchOptions);
    }
    return true;
}

void AppDelegateBase::didRegisterForRemoteNotificationsWithDeviceToken(uikit::UIApplication&,
                                                                       const std::vector<std::uint8_t>&) {}

void AppDelegateBase::didFailToRegisterForRemoteNotificationsWithError(uikit::UIApplication&,
                                                                       const foundation::NSError&) {}

void AppDelegateBase::didReceiveRemoteNotification(uikit::UIApplication&, const foundation::Value&,
                                                   uikit::FetchCompletionHandler completionHandler) {
    // A handler answers once; a later call is ignored.
    completionHandler(uikit::UIBackgroundFetchResult::NoData);
}

// The bridge must exist before the root view, which is built on it. Its constructor asks
// sourceURLForBridge on this thread. A second call replaces bridge_, and destroying the old bridge
// invalidates it.
void AppDelegateBase::loadReactNativeWindow(const uikit::LaunchOptions& launchOptions) {
    bridge_ = std::make_unique<Bridge>(*this, launchOptions);
    auto rootView = createRootViewWithBridge(*bridge_, moduleName_, initialProps_);
    auto controller = std::make_shared<uikit::UIViewController>();
    controller->setView(rootView);
    window_ = std::make_shared<uikit::UIWindow>(uikit::UIScreen::mainScreen().bounds());
    window_->setRootViewController(controller);
    window_->makeKeyAndVisible();
}

ScriptBundle AppDelegateBase::sourceURLForBridge(Bridge&) { return bundleURL(); }

ScriptBundle AppDelegateBase::bundleURL() {
    // When the lookup finds nothing, a path is still formed under the resource directory. A
    // missing file then surfaces later as the bridge's read error and its load-failure
    // notification.
    auto path = foundation::Bundle::main().pathForResource("main", "jsbundle");
    return path ? *path : foundation::Bundle::main().resourcePath() / "main.jsbundle";
}

std::shared_ptr<uikit::UIView> AppDelegateBase::createRootViewWithBridge(Bridge& bridge, const std::string& moduleName,
                                                                         const ValueMap& initProps) {
    return RootView::make(bridge, moduleName, initProps);
}

// Does nothing without a bridge. Repeated calls are harmless because the core returns early once
// it is invalid.
void AppDelegateBase::invalidate() {
    if (bridge_) {
        bridge_->invalidate();
    }
}

}  // namespace runtime
