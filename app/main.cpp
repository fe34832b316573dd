// tarn-host: the application. `tarn-host [--main-bundle DIR] [--home DIR] [--exit-when-idle]` runs
// it; `tarn-host send ...` hands a running one an operating-system event (send_command.hpp).
#include <cstdio>
#include <cstring>
#include <variant>

#include "app/app_delegate.hpp"
#include "app/host_options.hpp"
#include "app/send_command.hpp"
#include "platform/foundation/core/autorelease_pool.hpp"
#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/uikit/application_main.hpp"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "send") == 0) return tarn::runSendCommand(argc - 2, argv + 2);

    // The program's own settings, which the phone gives by installing it: the main bundle and the
    // device home.
    auto parsed = tarn::parseHostOptions(argc, argv);
    if (auto* status = std::get_if<int>(&parsed)) return *status;
    const auto& options = std::get<tarn::HostOptions>(parsed);
    auto home = foundation::resolveDeviceHome(options.home);
    if (!home) {
        std::fprintf(stderr, "tarn-host: %s\n", home.error().message.c_str());
        return 1;
    }
    foundation::setDeviceHome(home.value());
    foundation::Bundle::main().setResourcePath(options.mainBundle);
    tarn::AppDelegate::setExitWhenIdle(options.exitWhenIdle);

    int status = 0;
    {
        foundation::AutoreleasePool pool;
        const std::string appDelegateClassName = uikit::NSStringFromClass<tarn::AppDelegate>();
        status = uikit::UIApplicationMain(argc, argv, std::nullopt, appDelegateClassName);
    }
    return status;
}
