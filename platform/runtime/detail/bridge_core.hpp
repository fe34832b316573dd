#pragma once
// The inside of a Bridge, shared with the promise blocks and the event emitters through weak
// references, so that a block called after the bridge ended does nothing. Threads: the module table
// is fixed at construction; the engine lives only on the JavaScript thread; the view registry only on
// the main thread; the pending-work count and the validity flag are atomics.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dispatch/thread_host.hpp"
#include "platform/runtime/bridge.hpp"
#include "platform/runtime/module_registry.hpp"
#include "platform/runtime/promise.hpp"
#include "platform/runtime/view_registry.hpp"

namespace runtime::detail {

class Engine;

struct ModuleHolder;

// What the engine keeps as the private data of a native method function.
struct MethodBinding {
    ModuleHolder* holder = nullptr;
    std::size_t index = 0;
    std::string label;  // "Module.method"
};

struct ModuleHolder {
    std::shared_ptr<const ModuleClass> moduleClass;
    std::string name;
    dispatch::TaskRunnerRef methodQueue;
    std::vector<MethodBinding> bindings;
    std::once_flag createdOnce;
    std::unique_ptr<BridgeModule> instance;
    std::atomic<bool> created{false};
};

class BridgeCore : public std::enable_shared_from_this<BridgeCore> {
public:
    BridgeCore(Bridge& owner, BridgeDelegate& delegate, uikit::LaunchOptions launchOptions,
               dispatch::ThreadHost& host);
    ~BridgeCore();

    // Creates the main-queue modules, then loads the bundle on the JavaScript thread.
    void start(ScriptBundle bundle);
    void invalidate();
    bool isValid() const { return valid_.load(std::memory_order_acquire); }

    dispatch::ThreadHost& host() { return host_; }
    const uikit::LaunchOptions& launchOptions() const { return launchOptions_; }
    const std::filesystem::path& bundleURL() const { return bundleURL_; }
    ViewRegistry& viewRegistry() { return viewRegistry_; }

    // Modules.
    ModuleHolder* holderForName(std::string_view name);
    ModuleHolder* viewManagerForComponent(std::string_view component);
    BridgeModule& instanceOf(ModuleHolder& holder);
    const std::vector<std::unique_ptr<ModuleHolder>>& modules() const { return modules_; }

    // Calls an exported method on the module's method queue. `countsAsWork`: the call itself is
    // pending work until it returns (methods without a promise).
    void invokeOnMethodQueue(ModuleHolder& holder, std::size_t index, std::vector<Value> arguments,
                             PromiseBlocks blocks, bool countsAsWork);

    // From any thread: hands the settlement of promise `callId` to the JavaScript thread.
    void deliverSettlement(std::uint64_t callId, Settlement settlement);
    // From any thread: delivers an event to the script's listeners of module `moduleName`.
    void sendEvent(const std::string& moduleName, std::string eventName, Value body);
    // From any thread: runs `work` on the main queue as pending work of the script.
    void runOnMainQueue(dispatch::OnceFunction<void(BridgeCore&)> work);

    // Runs `work` on the JavaScript thread with the engine, unless the bridge ended first.
    void runOnJavaScriptThread(dispatch::OnceFunction<void(Engine&)> work, bool countsAsWork);

    void evaluateScript(std::string source, std::string sourceURL);
    void runApplication(std::string component, ValueMap initialProperties, int rootTag);
    int allocateTag() { return nextTag_.fetch_add(1); }

    // Pending work of the script.
    void addWork() {
        work_.fetch_add(1, std::memory_order_acq_rel);
        busySinceIdle_.store(true, std::memory_order_release);
    }
    void workDone();
    bool isIdle() const { return work_.load(std::memory_order_acquire) == 0; }

    // JavaScript thread: called by the engine.
    void reportScriptError(const ScriptError& error);
    // Posts TRNJavaScriptDidFailToLoadNotification on the main queue.
    void announceLoadFailure();
    void afterTopLevelCall();

private:
    struct JavaScriptWork {
        dispatch::OnceFunction<void(Engine&)> work;
        bool countsAsWork;
    };

    void createModule(ModuleHolder& holder);
    void drainInbox();
    // The JavaScript thread has stopped: the work waiting for it will never run.
    void dropInbox();

    Bridge& owner_;
    BridgeDelegate& delegate_;
    uikit::LaunchOptions launchOptions_;
    dispatch::ThreadHost& host_;
    std::shared_ptr<dispatch::ThreadQueue> javaScriptThread_;
    std::filesystem::path bundleURL_;

    std::vector<std::unique_ptr<ModuleHolder>> modules_;
    std::unordered_map<std::string, ModuleHolder*> byName_;
    std::unordered_map<std::string, ModuleHolder*> byComponent_;

    std::unique_ptr<Engine> engine_;  // JavaScript thread only
    ViewRegistry viewRegistry_;       // main thread only

    // Work for the JavaScript thread waits here; one task drains everything queued, so a burst of
    // settlements or events costs one thread hop, not one each.
    std::mutex inboxMutex_;
    std::vector<JavaScriptWork> inbox_;
    bool drainQueued_ = false;

    std::atomic<bool> valid_{true};
    std::atomic<std::int64_t> work_{0};
    std::atomic<bool> busySinceIdle_{false};
    std::atomic<int> nextTag_{1};
};

}  // namespace runtime::detail
