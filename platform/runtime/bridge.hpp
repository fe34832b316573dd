#pragma once
// Stands for the JavaScript UI runtime's bridge (its classic mode): one running script bundle with its
// native modules. JavaScriptCore stands in for the phone build's engine. Creating a bridge creates the
// modules that need main-queue set-up (on the main queue), then, on the JavaScript thread, the engine
// context with the script API (console, timers, NativeModules, NativeEventEmitter, Linking,
// AppRegistry, UIManager) and loads the bundle that the delegate's sourceURLForBridge answers (the
// text it gives, else the file it names; script_bundle.hpp). Other
// modules are created when the script first uses them. invalidate() (or destruction) ends the script
// and releases the modules; call it from a thread other than the JavaScript thread. Create a bridge on
// the main thread (from the launch), or with the main loop running.
//
// The bridge counts the script's pending work: timers, unsettled promise calls, native calls in
// flight, events and view operations on their way. Each time that count returns to zero after the
// script ran, the delegate hears bridgeDidBecomeIdle on the JavaScript thread. Uncaught errors and
// unhandled rejections reach bridgeDidReportScriptError there too. Not offered: the runtime's newer
// architecture, a renderer (views are a registry of native views, nothing lays them out), debugging.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dispatch/thread_host.hpp"
#include "platform/runtime/bridge_module.hpp"
#include "platform/runtime/script_bundle.hpp"
#include "platform/runtime/script_error.hpp"
#include "platform/runtime/value.hpp"
#include "platform/runtime/view_registry.hpp"
#include "platform/uikit/application.hpp"

namespace runtime {

class Bridge;

// Posted through the default notification centre, on the main queue, when the script bundle failed to
// load: it cannot be read, or evaluating it threw (the error is reported as any other).
inline constexpr std::string_view TRNJavaScriptDidFailToLoadNotification = "TRNJavaScriptDidFailToLoadNotification";

class BridgeDelegate {
public:
    virtual ~BridgeDelegate() = default;
    // The script bundle to load; asked once, on the thread that creates the bridge.
    virtual ScriptBundle sourceURLForBridge(Bridge& bridge) = 0;
    // The script has nothing pending (JavaScript thread).
    virtual void bridgeDidBecomeIdle(Bridge& bridge);
    // An uncaught error or an unhandled rejection (JavaScript thread). By default: an error in the log.
    virtual void bridgeDidReportScriptError(Bridge& bridge, const ScriptError& error);
};

class Bridge {
public:
    Bridge(BridgeDelegate& delegate, uikit::LaunchOptions launchOptions,
           dispatch::ThreadHost& host = dispatch::ThreadHost::current());
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    void invalidate();
    bool isValid() const;

    const uikit::LaunchOptions& launchOptions() const;
    const std::filesystem::path& bundleURL() const;

    // Runs more script after the bundle (tests, tools); errors go to the delegate.
    void evaluateScript(std::string source, std::string sourceURL);
    // A tag for a new root view.
    int allocateRootTag();
    // Asks AppRegistry to run `component` in the root view `rootTag`, after the bundle has loaded.
    void runApplication(std::string component, ValueMap initialProperties, int rootTag);

    // The native views of the script's components (main thread).
    ViewRegistry& viewRegistry();
    // The module the script knows as `name`, created now if it was not yet; null when there is none.
    BridgeModule* moduleForName(std::string_view name);

    // True when nothing is pending (any thread; a snapshot).
    bool isIdle() const;

    dispatch::ThreadHost& threadHost();
    const std::shared_ptr<detail::BridgeCore>& core() const { return core_; }

private:
    std::shared_ptr<detail::BridgeCore> core_;
};

}  // namespace runtime
