#pragma once
// Stands for the runtime's application-delegate base (with its factory-delegate base): the class an
// application delegate derives from to host the script. didFinishLaunchingWithOptions creates the
// bridge with the launch options and the script bundle that the source-location hook answers (by
// default the bundle-location hook: main.jsbundle of the main bundle), asks the root-view hook for
// the root view of the root component, and, with automatic window loading on (the default), puts that
// view into a new root view controller of a new window the size of the main screen and makes the
// window key and visible. It answers true. Its handlers of token registration and remote
// notifications do nothing but answer a push that nobody answered ("no data"). The newer-architecture switches (new architecture,
// bridgeless mode, the newer renderer, the newer module system) are all off: the bridge runs in its
// classic mode, and nothing else is offered. applicationWillTerminate ends the bridge: the owner of
// the delegate calls it (or invalidate()) before destroying it, because the bridge calls the delegate
// from the JavaScript thread until it has ended. Main thread.
//
//   class AppDelegate : public runtime::AppDelegateBase {
//       bool didFinishLaunchingWithOptions(uikit::UIApplication& app, const uikit::LaunchOptions& o) override {
//           setModuleName("Tarn");
//           setInitialProps({});
//           return AppDelegateBase::didFinishLaunchingWithOptions(app, o);
//       }
//   };

#include <filesystem>
#include <memory>
#include <string>

#include "platform/runtime/bridge.hpp"
#include "platform/runtime/value.hpp"
#include "platform/uikit/application.hpp"
#include "platform/uikit/application_delegate.hpp"
#include "platform/uikit/view.hpp"
#include "platform/uikit/window.hpp"

namespace runtime {

class AppDelegateBase : public uikit::UIApplicationDelegate, public BridgeDelegate {
public:
    AppDelegateBase() = default;
    ~AppDelegateBase() override;

    // The root component name and its initial properties.
    const std::string& moduleName() const { return moduleName_; }
    void setModuleName(std::string name) { moduleName_ = std::move(name); }
    const ValueMap& initialProps() const { return initialProps_; }
    void setInitialProps(ValueMap properties) { initialProps_ = std::move(properties); }

    bool automaticallyLoadReactNativeWindow() const { return automaticallyLoadWindow_; }
    void setAutomaticallyLoadReactNativeWindow(bool on) { automaticallyLoadWindow_ = on; }

    // application:didFinishLaunchingWithOptions:
    bool didFinishLaunchingWithOptions(uikit::UIApplication& application,
                                       const uikit::LaunchOptions& launchOptions) override;
    // The base's handlers of token registration, its failure and remote notifications: nothing is
    // done with the token or the error; a push's completion handler is answered "no data" when
    // nobody answered it before, so the system is never left waiting.
    void didRegisterForRemoteNotificationsWithDeviceToken(uikit::UIApplication& application,
                                                          const std::vector<std::uint8_t>& deviceToken) override;
    void didFailToRegisterForRemoteNotificationsWithError(uikit::UIApplication& application,
                                                          const foundation::NSError& error) override;
    void didReceiveRemoteNotification(uikit::UIApplication& application, const foundation::Value& userInfo,
                                      uikit::FetchCompletionHandler completionHandler) override;

    // applicationWillTerminate: ends the bridge.
    void applicationWillTerminate(uikit::UIApplication& application) override;

    // Loads the window: bridge, root view, root view controller, window, key and visible.
    void loadReactNativeWindow(const uikit::LaunchOptions& launchOptions);

    // The source-location hook (the bridge is not used by default) and the bundle-location hook.
    ScriptBundle sourceURLForBridge(Bridge& bridge) override;
    virtual ScriptBundle bundleURL();
    // The root-view hook: the root view of `moduleName` for the bridge.
    virtual std::shared_ptr<uikit::UIView> createRootViewWithBridge(Bridge& bridge, const std::string& moduleName,
                                                                     const ValueMap& initProps);

    // Newer-architecture switches: all off.
    virtual bool newArchEnabled() const { return false; }
    virtual bool bridgelessEnabled() const { return false; }
    virtual bool fabricEnabled() const { return false; }
    virtual bool turboModuleEnabled() const { return false; }

    const std::shared_ptr<uikit::UIWindow>& window() const { return window_; }
    void setWindow(std::shared_ptr<uikit::UIWindow> window) { window_ = std::move(window); }
    // The bridge, once launched.
    Bridge* bridge() const { return bridge_.get(); }
    // Ends the bridge (before the delegate is destroyed and the thread host shuts down).
    void invalidate();

private:
    std::string moduleName_;
    ValueMap initialProps_;
    bool automaticallyLoadWindow_ = true;
    std::shared_ptr<uikit::UIWindow> window_;
    std::unique_ptr<Bridge> bridge_;
};

}  // namespace runtime
