/*
 * Decodes a control message into one event and dispatches it with std::visit to Delivery, which
 * has one overload per event type. Each overload calls the matching delegate method, sets the main
 * screen's captured flag or brightness, or reports on the key window. The answer names the
 * platform selector called and what the delegate returned, or the screen value set. A message that
 * fails to decode gets the decoder's error text and reaches nothing. The delegate and application
 * are borrowed by reference for this single call.
 */
#include "platform/uikit/control_event_delivery.hpp"

#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/control/control_events.hpp"
#include "platform/foundation/core/ns_error.hpp"
#include "platform/uikit/application_delegate.hpp"
#include "platform/uikit/screen.hpp"
#include "platform/uikit/window.hpp"
#include "platform/uikit/window_server.hpp"

namespace uikit {
namespace {

using control::ControlAnswer;

// The shortest text that reads back as the same double.
std::string shortestText(double value) {
    // 32 bytes holds any shortest double form, which is at most 24 characters, so to_chars cannot
    // run out of room and written.ptr marks the end. For example, 0.1 gives "0.1".
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

std::string answeredTrue(bool answer) {
    return answer ? "answered true" : "answered false";
}

// One operation per event, as the platform calls it.
struct Delivery {
    UIApplicationDelegate& delegate;
    UIApplication& app;

    ControlAnswer operator()(const control::OpenURLEvent& event) const {
        if (event.form == control::OpenURLEvent::Form::Legacy) {
            const bool answer =
                delegate.openURL(app, event.url, event.sourceApplication, foundation::Value());
            return ControlAnswer::ok("application:openURL:sourceApplication:annotation: " +
                                     answeredTrue(answer));
        }
        const bool answer = delegate.openURL(app, event.url, OpenURLOptions{event.sourceApplication});
        return ControlAnswer::ok("application:openURL:options: " + answeredTrue(answer));
    }

    ControlAnswer operator()(const control::ContinueActivityEvent& event) const {
        // A browsing-web activity carrying the URL is how a universal link arrives; an empty
        // restoration handler goes with it.
        const UserActivity activity{UserActivity::kBrowsingWeb, event.url};
        const bool answer = delegate.continueUserActivity(app, activity, RestorationHandler{});
        return ControlAnswer::ok("application:continueUserActivity:restorationHandler: " +
                                 answeredTrue(answer));
    }

    ControlAnswer operator()(const control::RegisterTokenEvent& event) const {
        delegate.didRegisterForRemoteNotificationsWithDeviceToken(app, event.token);
        // Only the token's length is echoed, e.g. a 32-byte token gives "delivered (32 bytes)".
        return ControlAnswer::ok("application:didRegisterForRemoteNotificationsWithDeviceToken: delivered (" +
                                 std::to_string(event.token.size()) + " bytes)");
    }

    ControlAnswer operator()(const control::RegisterTokenErrorEvent& event) const {
        // 3000: the platform's code for a failed registration for remote notifications.
        delegate.didFailToRegisterForRemoteNotificationsWithError(
            app, foundation::NSError{foundation::NSCocoaErrorDomain, 3000, event.message, std::nullopt,
                                     std::nullopt});
        return ControlAnswer::ok("application:didFailToRegisterForRemoteNotificationsWithError: delivered");
    }

    ControlAnswer operator()(const control::PushEvent& event) const {
        // The result lives in a shared_ptr so a completion handler kept by the delegate still has
        // somewhere to write. Only a call made before the delegate returns is visible in the
        // answer; a later call shows as "not called yet".
        auto result = std::make_shared<std::optional<UIBackgroundFetchResult>>();
        FetchCompletionHandler completion([result](UIBackgroundFetchResult r) { *result = r; });
        delegate.didReceiveRemoteNotification(app, event.payload, completion);
        std::string said = "not called yet";
        if (*result) {
            // Any result other than NewData or NoData reads as "failed".
            said = **result == UIBackgroundFetchResult::NewData  ? "new data"
                   : **result == UIBackgroundFetchResult::NoData ? "no data"
                                                                 : "failed";
        }
        return ControlAnswer::ok(
            "application:didReceiveRemoteNotification:fetchCompletionHandler: delivered; "
            "completion: " +
            said);
    }

    ControlAnswer operator()(const control::BecomeActiveEvent&) const {
        delegate.applicationDidBecomeActive(app);
        return ControlAnswer::ok("applicationDidBecomeActive: delivered");
    }

    ControlAnswer operator()(const control::ScreenshotEvent&) const {
        // With no key window, the answer is an error rather than an empty report.
        const auto window = UIWindow::keyWindow();
        if (!window)
            return ControlAnswer::error("screenshot: no key window");
        return ControlAnswer::ok(WindowServer::captureReport(*window));
    }

    ControlAnswer operator()(const control::CaptureEvent& event) const {
        UIScreen::mainScreen().setCaptured(event.captured);
        return ControlAnswer::ok(std::string("main screen captured: ") + (event.captured ? "yes" : "no"));
    }

    ControlAnswer operator()(const control::BrightnessEvent& event) const {
        UIScreen::mainScreen().setBrightness(event.value);
        // The value is echoed in its shortest round-trip form, so 0.5 is answered as "0.5".
        return ControlAnswer::ok("main screen brightness: " + shortestText(event.value));
    }
};

}  // namespace

ControlAnswer deliverControlEvent(UIApplicationDelegate& delegate, UIApplication& application,
                                  std::string_view message) {
    auto event = control::decodeControlEvent(message);
    // A malformed message, an unknown event or a field that fails its check stops here, and no
    // delegate method runs.
    if (!event)
        return ControlAnswer::error(event.error().message);
    return std::visit(Delivery{delegate, application}, event.value());
}

}  // namespace uikit
