/*
 * Implements the application delegate over the runtime's delegate base. At launch it sets the root
 * component and empty initial props, picks one of two cloud configuration files by the build's
 * environment value, configures the cloud app, turns on database persistence and starts the
 * deep-link session, then hands over to the base. Opened URLs and user activities go to both the
 * linking manager and the deep-link client. The script bundle comes from the update client, with
 * the base as fallback, and tokens and pushes reach the messaging client before the base. Two
 * process-wide flags decide whether the main queue quits when the bridge goes idle, and with what
 * status: one is set by setExitWhenIdle and one by reported script errors.
 */
#include "app/app_delegate.hpp"

#include <atomic>
#include <cstdio>

#include "platform/dispatch/thread_host.hpp"
#include "platform/foundation/files/bundle.hpp"
#include "platform/runtime/linking_manager.hpp"
#include "platform/services/build_config.hpp"
#include "platform/services/cloud_app.hpp"
#include "platform/services/cloud_options.hpp"
#include "platform/services/deep_link_client.hpp"
#include "platform/services/messaging_client.hpp"
#include "platform/services/splash_screen.hpp"
#include "platform/services/update_client.hpp"

namespace tarn {
namespace {

// Kept at namespace level rather than as a member, so the static setExitWhenIdle can set it before
// UIApplicationMain creates the delegate from its class name.
std::atomic<bool> exitWhenIdle{false};
// Set by the first reported script error and never cleared, so one error makes every later idle
// exit use status 1.
std::atomic<bool> sawScriptError{false};

}  // namespace

void AppDelegate::setExitWhenIdle(bool on) { exitWhenIdle.store(on); }

bool AppDelegate::didFinishLaunchingWithOptions(uikit::UIApplication& application,
                                                const uikit::LaunchOptions& launchOptions) {
    setModuleName(std::string(kRootComponentName));
    setInitialProps({});
    auto& bundle = foundation::Bundle::main();
    // The production file is the default. The comparison below is between optionals, so an unset
    // key (nullopt) and any value other than "production" both switch to kOtherCloudConfiguration.
    // For example, ENVIRONMENT unset or set to "staging" loads the other file, and only
    // "production" keeps this one.
    auto path = bundle.pathForResource(kProductionCloudConfiguration, "plist");
    const auto environment = services::BuildConfig::valueForKey(kEnvironmentVariable);
    if (environment != std::optional<std::string>(std::string(kProductionEnvironment))) {
        path = bundle.pathForResource(kOtherCloudConfiguration, "plist");
    }
    const auto options = services::CloudOptions::fromFile(path);
    // The cloud app is configured before the database and deep-link calls that follow it.
    services::CloudApp::configure(options);
    services::RealtimeDatabase::database().setPersistenceEnabled(true);
    services::DeepLinkClient::initSession(launchOptions.dictionary(), services::Referrable::Yes);
    return AppDelegateBase::didFinishLaunchingWithOptions(application, launchOptions);
}

// This override is empty, so the base's own handling of this callback is not run.
void AppDelegate::applicationDidBecomeActive(uikit::UIApplication&) {}

bool AppDelegate::openURL(uikit::UIApplication& application, const std::string& url,
                          const std::optional<std::string>& sourceApplication, const foundation::Value& annotation) {
    // Each opened URL goes to both routers, the linking manager first, and is reported as handled
    // whatever either of them does.
    runtime::LinkingManager::openURL(application, url, sourceApplication, annotation);
    services::DeepLinkClient::getInstance().openURL(&application, url, sourceApplication, annotation);
    return true;
}

bool AppDelegate::openURL(uikit::UIApplication& application, const std::string& url,
                          const uikit::OpenURLOptions& options) {
    runtime::LinkingManager::openURL(application, url, options);
    services::DeepLinkClient::openURL(&application, url, options.dictionary());
    return true;
}

bool AppDelegate::continueUserActivity(uikit::UIApplication& application, const uikit::UserActivity& userActivity,
                                       const uikit::RestorationHandler& restorationHandler) {
    // The reverse of the URL routing: the deep-link client sees a universal link first.
    services::DeepLinkClient::continueUserActivity(userActivity);
    // Only the linking manager gets the restoration handler.
    runtime::LinkingManager::continueUserActivity(application, userActivity, restorationHandler);
    return true;
}

// Delegates to bundleURL, so both hooks answer with the same location.
runtime::ScriptBundle AppDelegate::sourceURLForBridge(runtime::Bridge&) { return bundleURL(); }

runtime::ScriptBundle AppDelegate::bundleURL() {
    if (auto bundle = services::UpdateClient::bundleURL()) return std::move(*bundle);
    // Neither a verified update nor a shipped bundle: the runtime's own default, which then fails to
    // load and takes the splash away.
    return AppDelegateBase::bundleURL();
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(uikit::UIApplication& application,
                                                                   const std::vector<std::uint8_t>& deviceToken) {
    services::MessagingClient::registerToken(deviceToken);
    AppDelegateBase::didRegisterForRemoteNotificationsWithDeviceToken(application, deviceToken);
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(uikit::UIApplication& application,
                                                                   const foundation::NSError& error) {
    AppDelegateBase::didFailToRegisterForRemoteNotificationsWithError(application, error);
}

void AppDelegate::didReceiveRemoteNotification(uikit::UIApplication& application, const foundation::Value& userInfo,
                                               uikit::FetchCompletionHandler completionHandler) {
    // Delivery metrics are exported for every notification. Only payloads that carry
    // kMessagingPayloadKey also go to the messaging client, and the base then gets every
    // notification with the same completion handler.
    services::CloudMessaging::extensionHelper().exportDeliveryMetrics(userInfo);
    if (userInfo.find(kMessagingPayloadKey) != nullptr) {
        services::MessagingClient::didReceiveRemoteNotification(&application, userInfo, completionHandler);
    }
    AppDelegateBase::didReceiveRemoteNotification(application, userInfo, completionHandler);
}

void AppDelegate::didReceiveNotificationRequest(const foundation::Value& requestPayload, NotificationContentHandler) {
    // The content handler is never called: the content is left as the system has it.
    services::CloudMessaging::extensionHelper().exportDeliveryMetrics(requestPayload);
}

std::shared_ptr<uikit::UIView> AppDelegate::createRootViewWithBridge(runtime::Bridge& bridge,
                                                                     const std::string& moduleName,
                                                                     const runtime::ValueMap& initProps) {
    auto rootView = AppDelegateBase::createRootViewWithBridge(bridge, moduleName, initProps);
    // The splash is attached to the root view the base built, before that view is returned.
    services::SplashScreen::initWithStoryboard(kSplashStoryboard, rootView);
    return rootView;
}

void AppDelegate::bridgeDidBecomeIdle(runtime::Bridge&) {
    // Quits only when the flag is on. The status is 1 if any script error was reported earlier in
    // the process, else 0.
    if (exitWhenIdle.load()) dispatch::ThreadHost::current().mainQueue().quit(sawScriptError.load() ? 1 : 0);
}

void AppDelegate::bridgeDidReportScriptError(runtime::Bridge&, const runtime::ScriptError& error) {
    sawScriptError.store(true);
    // Flushed at once so the message is written out even when an idle exit follows right after.
    std::fprintf(stderr, "tarn-host: %s\n", error.describe().c_str());
    std::fflush(stderr);
}

}  // namespace tarn
