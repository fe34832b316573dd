#pragma once
// Hands an event that came over the control socket (platform/control/control_events.hpp) to the
// application delegate, or to the main screen and key window, as the operating system would. Runs on
// the main queue (the control socket's runner in the host).

#include <string_view>

#include "platform/control/control_socket.hpp"
#include "platform/uikit/application.hpp"

namespace uikit {

class UIApplicationDelegate;

// Checks the message and delivers its event; the answer says what was delivered, or why nothing was.
control::ControlAnswer deliverControlEvent(UIApplicationDelegate& delegate, UIApplication& application,
                                           std::string_view message);

}  // namespace uikit
