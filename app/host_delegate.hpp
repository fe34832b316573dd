#pragma once
// The host's first application delegate: the root component "Tarn" with empty initial properties on
// the runtime's application-delegate base, and the host's rule for script errors and idleness.
// Every script error is printed to standard error with its file and line. With --exit-when-idle the
// main loop ends once the script has nothing pending, with status 0, or 1 when an error was printed;
// without it the host stays up.

#include <atomic>

#include "platform/dispatch/main_queue.hpp"
#include "platform/runtime/app_delegate_base.hpp"

namespace tarn {

class HostDelegate : public runtime::AppDelegateBase {
public:
    HostDelegate(dispatch::MainQueue& mainQueue, bool exitWhenIdle);

    bool didFinishLaunchingWithOptions(uikit::UIApplication& application,
                                       const uikit::LaunchOptions& launchOptions) override;
    void bridgeDidBecomeIdle(runtime::Bridge& bridge) override;
    void bridgeDidReportScriptError(runtime::Bridge& bridge, const runtime::ScriptError& error) override;

    bool sawScriptError() const { return sawScriptError_.load(); }

private:
    dispatch::MainQueue& mainQueue_;
    bool exitWhenIdle_;
    std::atomic<bool> sawScriptError_{false};
};

}  // namespace tarn
