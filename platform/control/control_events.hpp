#pragma once
// What the operating system hands a running application, carried over the control socket
// (control_socket.hpp) as one JSON object per message: {"event": <name>, <field>: <text>...}. Every
// field is a text, so that the host, not the sender, decides what is valid:
//
//   open-url             url, [sourceApplication], [form: "options" (default) | "legacy"]
//                        → application:openURL:options: or ...:sourceApplication:annotation:
//   continue-activity    url (http or https, with a host that is a registered name or an IP literal,
//                        as sent) → a browsing-web user activity (a universal link)
//   register-token       token (hexadecimal, 1-256 bytes) → didRegisterForRemoteNotificationsWithDeviceToken:
//   register-token-error message             → didFailToRegisterForRemoteNotificationsWithError:
//   push                 payload (a JSON object, as text) →
//   didReceiveRemoteNotification:fetchCompletionHandler: become-active                             →
//   applicationDidBecomeActive: screenshot                                → what the key window shows on
//   screen and in a screenshot capture              state ("on" | "off") → the main screen's captured flag
//   brightness           value (a decimal number; its nearest double must be finite, subnormals and
//                        underflow to zero included) → the main screen's brightness, answered as stored
//
// A message that is not such an object, names no known event, lacks a field, carries an unknown one
// or a value that does not pass its check is refused with an error that says why. This file holds the
// rules and turns a message into the event it carries; the application side
// (platform/uikit/control_event_delivery.hpp) hands that event to the delegate.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/foundation/core/result.hpp"
#include "platform/foundation/core/value.hpp"

namespace control {

struct OpenURLEvent {
    enum class Form { Options, Legacy };
    std::string url;                               // absolute
    std::optional<std::string> sourceApplication;  // never empty
    Form form = Form::Options;
};

struct ContinueActivityEvent {
    std::string url;  // http or https, with a real host
};

struct RegisterTokenEvent {
    std::vector<std::uint8_t> token;  // 1 to maxControlTokenBytes bytes
};

struct RegisterTokenErrorEvent {
    std::string message;  // never empty
};

struct PushEvent {
    foundation::Value payload;  // a map
};

struct BecomeActiveEvent {};
struct ScreenshotEvent {};

struct CaptureEvent {
    bool captured = false;
};

struct BrightnessEvent {
    double value = 0;  // finite
};

using ControlEvent =
    std::variant<OpenURLEvent, ContinueActivityEvent, RegisterTokenEvent, RegisterTokenErrorEvent, PushEvent,
                 BecomeActiveEvent, ScreenshotEvent, CaptureEvent, BrightnessEvent>;

inline constexpr std::size_t maxControlTokenBytes = 256;

using ControlFields = std::vector<std::pair<std::string, std::string>>;

// The message text of an event with its fields (the sender's side).
std::string encodeControlEvent(std::string_view event, const ControlFields& fields);

// The event `message` carries; an error, whose message is the text to answer, when it carries none.
foundation::Result<ControlEvent> decodeControlEvent(std::string_view message);

}  // namespace control
