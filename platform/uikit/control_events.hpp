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
//   push                 payload (a JSON object, as text) → didReceiveRemoteNotification:fetchCompletionHandler:
//   become-active                             → applicationDidBecomeActive:
//   screenshot                                → what the key window shows on screen and in a screenshot
//   capture              state ("on" | "off") → the main screen's captured flag
//   brightness           value (a decimal number; its nearest double must be finite, subnormals and
//                        underflow to zero included) → the main screen's brightness, answered as stored
//
// A message that is not such an object, names no known event, lacks a field, carries an unknown one
// or a value that does not pass its check is answered with an error that says why, and nothing is
// delivered. deliverControlEvent runs on the main queue (the control socket's runner).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/uikit/application.hpp"
#include "platform/uikit/control_socket.hpp"

namespace uikit {

class UIApplicationDelegate;

using ControlFields = std::vector<std::pair<std::string, std::string>>;

// The message text of an event with its fields (the sender's side).
std::string encodeControlEvent(std::string_view event, const ControlFields& fields);

// Checks the message and hands the event to the delegate; the answer says what was delivered.
ControlAnswer deliverControlEvent(UIApplicationDelegate& delegate, UIApplication& application, std::string_view message);

}  // namespace uikit
