#pragma once
// The application delegate: the launch sequence (root component, cloud-service configuration chosen
// by the build environment, offline persistence, deep-link session, then the runtime's own launch),
// the routing of opened URLs, universal links, device tokens and pushes to the runtime's linking
// module and the service clients, the script-bundle location of the over-the-air update client, and
// the splash screen over the root view. It keeps no state between calls and logs nothing; every call
// arrives on the main thread.
//
// Beyond the delegate's operations it carries the host's rule for the script's own ends: every
// script error is printed to standard error with its file and line; with --exit-when-idle
// (setExitWhenIdle) the main loop ends once the script has nothing pending, with status 0, or 1 when
// an error was printed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/core/value.hpp"
#include "platform/runtime/app_delegate_base.hpp"

namespace tarn {

// Launch configuration, fixed when the program is built.
inline constexpr std::string_view kRootComponentName = "Tarn";
inline constexpr std::string_view kProductionCloudConfiguration = "GoogleService-Info";
inline constexpr std::string_view kOtherCloudConfiguration = "GoogleService-Info-debug";
inline constexpr std::string_view kEnvironmentVariable = "ENVIRONMENT";
inline constexpr std::string_view kProductionEnvironment = "production";
inline constexpr std::string_view kSplashStoryboard = "BootSplash";
inline constexpr std::string_view kMessagingPayloadKey = "itbl";

// The content handler of a notification-service extension: the content to show.
using NotificationContentHandler = std::function<void(const foundation::Value& content)>;

class AppDelegate : public runtime::AppDelegateBase {
public:
    static constexpr std::string_view className = "AppDelegate";

    // 1. application:didFinishLaunchingWithOptions:
    bool didFinishLaunchingWithOptions(uikit::UIApplication& application,
                                       const uikit::LaunchOptions& launchOptions) override;
    // 2. applicationDidBecomeActive:
    void applicationDidBecomeActive(uikit::UIApplication& application) override;
    // 3. application:openURL:sourceApplication:annotation:
    bool openURL(uikit::UIApplication& application, const std::string& url,
                 const std::optional<std::string>& sourceApplication, const foundation::Value& annotation) override;
    // 4. application:openURL:options:
    bool openURL(uikit::UIApplication& application, const std::string& url,
                 const uikit::OpenURLOptions& options) override;
    // 5. application:continueUserActivity:restorationHandler:
    bool continueUserActivity(uikit::UIApplication& application, const uikit::UserActivity& userActivity,
                              const uikit::RestorationHandler& restorationHandler) override;
    // 6. The source-location hook and 7. the bundle-location hook.
    runtime::ScriptBundle sourceURLForBridge(runtime::Bridge& bridge) override;
    runtime::ScriptBundle bundleURL() override;
    // 8. application:didRegisterForRemoteNotificationsWithDeviceToken:
    void didRegisterForRemoteNotificationsWithDeviceToken(uikit::UIApplication& application,
                                                          const std::vector<std::uint8_t>& deviceToken) override;
    // 9. application:didFailToRegisterForRemoteNotificationsWithError:
    void didFailToRegisterForRemoteNotificationsWithError(uikit::UIApplication& application,
                                                          const foundation::NSError& error) override;
    // 10. application:didReceiveRemoteNotification:fetchCompletionHandler:
    void didReceiveRemoteNotification(uikit::UIApplication& application, const foundation::Value& userInfo,
                                      uikit::FetchCompletionHandler completionHandler) override;
    // 11. didReceiveNotificationRequest:withContentHandler: (a notification-service extension's
    // entry; nothing in this program calls it). The request is given by its payload.
    void didReceiveNotificationRequest(const foundation::Value& requestPayload, NotificationContentHandler contentHandler);
    // 12. The root-view hook.
    std::shared_ptr<uikit::UIView> createRootViewWithBridge(runtime::Bridge& bridge, const std::string& moduleName,
                                                            const runtime::ValueMap& initProps) override;

    void bridgeDidBecomeIdle(runtime::Bridge& bridge) override;
    void bridgeDidReportScriptError(runtime::Bridge& bridge, const runtime::ScriptError& error) override;

    // The host's --exit-when-idle, for every delegate of the process.
    static void setExitWhenIdle(bool on);
};

}  // namespace tarn
