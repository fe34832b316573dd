#pragma once
// Stands for UIApplicationMain, the operating system's application main loop. It reads the device
// profile of the device home and applies it to the main screen (brightness, captured flag), creates
// the program's threads (dispatch::ThreadHost), makes the one application delegate of the class named
// `delegateClassName` (see application_delegate.hpp) and keeps it for the life of the loop, starts
// listening on the device home's control socket, calls the delegate's launch with empty launch
// options, then runs the main queue until something quits it (SIGINT/SIGTERM: 128 + the signal).
// Then it stops listening, tells the delegate applicationWillTerminate (the runtime's base ends the
// runtime there), destroys the delegate and the threads, and answers the main loop's status. After a
// termination signal all of that has 1.5 seconds; a process still running then, or given a second
// signal, ends at once with 128 + the signal, its control socket removed (termination_signals.hpp).
// The program's device home and main bundle must be set before.
//
// Events from outside (platform/control/control_events.hpp) reach the delegate as main-queue tasks,
// one at a time, after the launch. A bad profile, an unknown delegate class, a principal class other
// than the default or a control socket that cannot be listened on end it at once with status 1 and a
// line on standard error naming what failed. No scenes, no state restoration, no background modes.

#include <optional>
#include <string>

namespace uikit {

int UIApplicationMain(int argc, char** argv, const std::optional<std::string>& principalClassName,
                      const std::string& delegateClassName);

// Applies the current device profile's brightness and captured flag to the main screen.
void applyDeviceProfileToMainScreen();

}  // namespace uikit
