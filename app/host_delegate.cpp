/*
 * A smaller delegate: launch sets the root component and empty props, then runs the base launch.
 * Its exit and error flags belong to the instance, not the process, and the queue it quits comes
 * from the constructor.
 */
#include "app/host_delegate.hpp"

#include <cstdio>

namespace tarn {

HostDelegate::HostDelegate(dispatch::MainQueue& mainQueue, bool exitWhenIdle)
    : mainQueue_(mainQueue), exitWhenIdle_(exitWhenIdle) {}

bool HostDelegate::didFinishLaunchingWithOptions(uikit::UIApplication& application,
                                                 const uikit::LaunchOptions& launchOptions) {
    setModuleName("Tarn");
    setInitialProps({});
    return AppDelegateBase::didFinishLaunchingWithOptions(application, launchOptions);
}

void HostDelegate::bridgeDidBecomeIdle(runtime::Bridge&) {
    if (exitWhenIdle_) {
        // Status 1 after any error reported to this instance, else 0.
        mainQueue_.quit(sawScriptError_.load() ? 1 : 0);
    }
}

void HostDelegate::bridgeDidReportScriptError(runtime::Bridge&, const runtime::ScriptError& error) {
    sawScriptError_.store(true);
    std::fprintf(stderr, "tarn-host: %s\n", error.describe().c_str());
    std::fflush(stderr);
}

}  // namespace tarn
