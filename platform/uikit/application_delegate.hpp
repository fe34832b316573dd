#pragma once
// Stands for the UIApplicationDelegate protocol and for finding a delegate class by its name, as
// UIApplicationMain does with the name it is given. Every callback is optional: the defaults do
// nothing and answer false (a launch answers true). The operating system (here: the main loop and
// the control socket, see application_main.hpp) calls them on the main thread.
//
//   class AppDelegate : public uikit::UIApplicationDelegate {
//   public:
//       static constexpr std::string_view className = "AppDelegate";
//       ...
//   };
//   uikit::UIApplicationMain(argc, argv, std::nullopt, uikit::NSStringFromClass<AppDelegate>());
//
// NSStringFromClass<D>() answers D::className and, once, enters D in the class table, so that
// UIApplicationMain can make the delegate from the name alone.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/core/ns_error.hpp"
#include "platform/foundation/core/value.hpp"
#include "platform/uikit/application.hpp"
#include "platform/uikit/fetch_completion_handler.hpp"

namespace uikit {

class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;

    // application:didFinishLaunchingWithOptions:
    virtual bool didFinishLaunchingWithOptions(UIApplication&, const LaunchOptions&) { return true; }
    // applicationDidBecomeActive:
    virtual void applicationDidBecomeActive(UIApplication&) {}
    // applicationWillTerminate: the main loop has ended; the delegate is destroyed right after.
    virtual void applicationWillTerminate(UIApplication&) {}
    // application:openURL:sourceApplication:annotation: (the older form)
    virtual bool openURL(UIApplication&, const std::string& /*url*/, const std::optional<std::string>& /*sourceApplication*/,
                         const foundation::Value& /*annotation*/) {
        return false;
    }
    // application:openURL:options:
    virtual bool openURL(UIApplication&, const std::string& /*url*/, const OpenURLOptions&) { return false; }
    // application:continueUserActivity:restorationHandler:
    virtual bool continueUserActivity(UIApplication&, const UserActivity&, const RestorationHandler&) { return false; }
    // application:didRegisterForRemoteNotificationsWithDeviceToken:
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(UIApplication&, const std::vector<std::uint8_t>&) {}
    // application:didFailToRegisterForRemoteNotificationsWithError:
    virtual void didFailToRegisterForRemoteNotificationsWithError(UIApplication&, const foundation::NSError&) {}
    // application:didReceiveRemoteNotification:fetchCompletionHandler:
    virtual void didReceiveRemoteNotification(UIApplication&, const foundation::Value& /*userInfo*/,
                                              FetchCompletionHandler) {}
};

using ApplicationDelegateFactory = std::function<std::unique_ptr<UIApplicationDelegate>()>;

// Enters a delegate class in the class table (a second entry of one name keeps the first).
void registerApplicationDelegateClass(std::string name, ApplicationDelegateFactory factory);
// A new delegate of the class named `name`; null when no class has that name.
std::unique_ptr<UIApplicationDelegate> makeApplicationDelegate(std::string_view name);

template <typename D>
std::string NSStringFromClass() {
    static const bool registered = [] {
        registerApplicationDelegateClass(std::string(D::className), [] { return std::make_unique<D>(); });
        return true;
    }();
    (void)registered;
    return std::string(D::className);
}

}  // namespace uikit
