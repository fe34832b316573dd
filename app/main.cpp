// tarn-host: the application host. A later step puts the real entry point and AppDelegate here; the
// flags stay as they are.
#include <cstdio>
#include <variant>

#include "app/host_delegate.hpp"
#include "app/host_options.hpp"
#include "platform/dispatch/thread_host.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/device_home.hpp"

int main(int argc, char** argv) {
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

    int status = 0;
    {
        dispatch::ThreadHost threads;
        threads.mainQueue().quitOnTerminationSignals();
        tarn::HostDelegate delegate(threads.mainQueue(), options.exitWhenIdle);
        delegate.didFinishLaunchingWithOptions(uikit::UIApplication::sharedApplication(), {});
        status = threads.mainQueue().run();
        delegate.invalidate();
    }
    return status;
}
