#include "platform/uikit/application_main.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/control/control_socket_server.hpp"
#include "platform/dispatch/termination_signals.hpp"
#include "platform/dispatch/thread_host.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/foundation/files/device_profile.hpp"
#include "platform/uikit/application_delegate.hpp"
#include "platform/uikit/control_event_delivery.hpp"
#include "platform/uikit/screen.hpp"
#include "platform/uikit/shared_url_session.hpp"

namespace uikit {
namespace {

// From a termination signal to the end of the process, whatever the script does: an orderly end
// takes milliseconds; one that has not finished by then is cut short (termination_signals.hpp).
constexpr std::chrono::milliseconds kTerminationGrace{1500};

int fail(const char* program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    std::fflush(stderr);
    return 1;
}

// The application's life on started threads: the shared URL session, the delegate, the control
// socket and the main loop. Everything it makes is gone when it returns, before the threads stop.
int runApplication(const char* program, dispatch::ThreadHost& threads, const std::string& delegateClassName) {
    const auto urlSession = installSharedURLSession(threads);
    std::unique_ptr<UIApplicationDelegate> delegate = makeApplicationDelegate(delegateClassName);
    if (!delegate) {
        return fail(program, "no application delegate class named " + delegateClassName);
    }
    UIApplication& application = UIApplication::sharedApplication();
    auto server = control::ControlSocketServer::listen(
        foundation::deviceHome(), threads.mainQueueRef(),
        [&delegate, &application](std::string_view request) { return deliverControlEvent(*delegate, application, request); });
    if (!server) {
        return fail(program, server.error().message);
    }
    const dispatch::RemovedAtForcedExit socketRemoval(server.value()->socketPath());

    delegate->didFinishLaunchingWithOptions(application, LaunchOptions{});
    const int status = threads.mainQueue().run();

    server.value()->stop();
    // The delegate ends the runtime here, while all of it is still alive: the script's thread may be
    // calling it until then.
    delegate->applicationWillTerminate(application);
    delegate.reset();
    return status;
}

}  // namespace

void applyDeviceProfileToMainScreen() {
    const foundation::DeviceProfile profile = foundation::currentDeviceProfile();
    UIScreen::mainScreen().setBrightness(profile.brightness);
    UIScreen::mainScreen().setCaptured(profile.isCaptured);
}

int UIApplicationMain(int argc, char** argv, const std::optional<std::string>& principalClassName,
                      const std::string& delegateClassName) {
    const char* program = argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : "UIApplicationMain";
    if (principalClassName) {
        return fail(program, "only the default application class is offered, not " + *principalClassName);
    }
    if (auto loaded = foundation::loadDeviceProfile(); !loaded) {
        return fail(program, loaded.error().message);
    }
    applyDeviceProfileToMainScreen();

    dispatch::ThreadHost threads;
    if (!threads.mainQueue().quitOnTerminationSignals(kTerminationGrace)) {
        return fail(program, std::string("cannot handle termination signals: ") + std::strerror(errno));
    }
    // Capture changes are posted on the main queue; downloads call back on the session's own queue.
    UIScreen::mainScreen().setNotificationRunner(threads.mainQueueRef());
    const int status = runApplication(program, threads, delegateClassName);
    threads.shutDown();
    return status;
}

}  // namespace uikit
