#include "platform/runtime/detail/bridge_core.hpp"

#include <cassert>
#include <exception>
#include <fstream>
#include <condition_variable>
#include <sstream>
#include <utility>

#include "platform/runtime/detail/engine.hpp"
#include "platform/runtime/linking_manager.hpp"
#include "platform/runtime/log.hpp"
#include "platform/runtime/plain_view_manager.hpp"
#include "platform/uikit/notification_center.hpp"

namespace runtime::detail {
namespace {

// The runtime's own modules come first, then the registered ones in registration order.
std::vector<std::shared_ptr<const ModuleClass>> moduleClassesOfBridge() {
    std::vector<std::shared_ptr<const ModuleClass>> classes;
    for (auto builtIn : {moduleClassOf<LinkingManager>(), moduleClassOf<PlainViewManager>()}) {
        auto checked = checkModuleClass(std::move(builtIn));
        assert(checked.ok());
        classes.push_back(std::make_shared<const ModuleClass>(std::move(checked).value()));
    }
    for (auto& registered : registeredModuleClasses()) classes.push_back(std::move(registered));
    return classes;
}

std::optional<std::string> readBundle(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) return std::nullopt;
    return std::move(text).str();
}

// Waits until every task that holds one of its tokens has run or has been dropped unrun. The wait is
// on a condition variable, which ThreadSanitizer's run time knows to block: a signal that comes
// meanwhile (the termination deadline) is handled at once there too, not only in plain builds.
class TasksDone {
public:
    class Token {
    public:
        explicit Token(std::shared_ptr<TasksDone> done) : done_(std::move(done)) {
            std::lock_guard lock(done_->mutex_);
            ++done_->pending_;
        }
        ~Token() {
            std::lock_guard lock(done_->mutex_);
            if (--done_->pending_ == 0) done_->allDone_.notify_all();
        }
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;

    private:
        std::shared_ptr<TasksDone> done_;
    };

    void wait() {
        std::unique_lock lock(mutex_);
        allDone_.wait(lock, [this] { return pending_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable allDone_;
    int pending_ = 0;
};

}  // namespace

BridgeCore::BridgeCore(Bridge& owner, BridgeDelegate& delegate, uikit::LaunchOptions launchOptions,
                       dispatch::ThreadHost& host)
    : owner_(owner),
      delegate_(delegate),
      launchOptions_(std::move(launchOptions)),
      host_(host),
      javaScriptThread_(host.javaScriptThread()) {
    for (auto& moduleClass : moduleClassesOfBridge()) {
        std::string name = moduleClass->moduleName();
        if (byName_.count(name) != 0) {
            logError("module class " + moduleClass->runtimeClassName + " is named \"" + name +
                     "\" like an earlier module; it is left out");
            continue;
        }
        auto holder = std::make_unique<ModuleHolder>();
        holder->moduleClass = moduleClass;
        holder->name = name;
        holder->methodQueue = host.makeSerialQueue("tarn.module." + name);
        for (std::size_t i = 0; i < moduleClass->signatures.size(); ++i) {
            holder->bindings.push_back(MethodBinding{holder.get(), i, name + "." + moduleClass->signatures[i].scriptName});
        }
        byName_[name] = holder.get();
        if (moduleClass->kind == ModuleKind::ViewManager) byComponent_[moduleClass->componentName()] = holder.get();
        modules_.push_back(std::move(holder));
    }
}

BridgeCore::~BridgeCore() = default;

void BridgeCore::start(ScriptBundle bundle) {
    bundleURL_ = std::move(bundle.url);
    addWork();  // the bundle load
    auto load = [self = shared_from_this(), text = std::move(bundle.text)]() mutable {
        self->runOnJavaScriptThread(
            [text = std::move(text)](Engine& engine) mutable {
                auto& core = engine.core();
                if (!text) text = readBundle(core.bundleURL_);
                if (!text) {
                    ScriptError error;
                    error.message = "cannot read the script bundle " + core.bundleURL_.string();
                    error.sourceURL = core.bundleURL_.string();
                    core.reportScriptError(error);
                    core.announceLoadFailure();
                } else if (!engine.evaluate(*text, core.bundleURL_.string())) {
                    // A bundle that throws before it registers its root component never shows it.
                    core.announceLoadFailure();
                }
                core.workDone();
            },
            false);
    };
    auto createMainQueueModules = [this] {
        for (auto& holder : modules_) {
            if (holder->moduleClass->createdAtStartOnMainQueue()) instanceOf(*holder);
        }
    };
    // The engine is made first thing on the JavaScript thread, so that it is ready for any task. A
    // thread that has stopped runs no task of the bridge, so it needs no engine either.
    static_cast<void>(javaScriptThread_->post([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            if (self->isValid() && !self->engine_)
                self->engine_ = std::make_unique<Engine>(*self);
        }
    }));
    auto& main = host_.mainQueue();
    if (main.runsTasksOnCurrentThread()) {
        createMainQueueModules();
        load();
    } else {
        main.post([self = shared_from_this(), createMainQueueModules, load = std::move(load)]() mutable {
            createMainQueueModules();
            load();
        });
    }
}

void BridgeCore::invalidate() {
    if (!valid_.exchange(false)) {
        return;
    }
    assert(!javaScriptThread_->runsTasksOnCurrentThread() && "invalidate the bridge from another thread");
    // The engine ends on its own thread; a stopped thread drops the task (and the token: the wait
    // ends), and the engine with it.
    auto engineGone = std::make_shared<TasksDone>();
    static_cast<void>(javaScriptThread_->post(
        [self = shared_from_this(), token = std::make_shared<TasksDone::Token>(engineGone)] {
            self->engine_.reset();
        }));
    engineGone->wait();

    // Let every method queue finish the call it runs; queued calls see the bridge invalid and skip.
    auto drained = std::make_shared<TasksDone>();
    for (auto& holder : modules_) {
        if (!holder->created.load()) continue;
        // A queue that has shut down drops the token at once: nothing runs there to wait for.
        static_cast<void>(
            holder->methodQueue->post([token = std::make_shared<TasksDone::Token>(drained)] {}));
    }
    drained->wait();

    if (host_.mainQueue().runsTasksOnCurrentThread()) viewRegistry_.clear();
    for (auto& holder : modules_) {
        holder->instance.reset();
    }
}

ModuleHolder* BridgeCore::holderForName(std::string_view name) {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

ModuleHolder* BridgeCore::viewManagerForComponent(std::string_view component) {
    auto it = byComponent_.find(std::string(component));
    return it == byComponent_.end() ? nullptr : it->second;
}

BridgeModule& BridgeCore::instanceOf(ModuleHolder& holder) {
    std::call_once(holder.createdOnce, [&] { createModule(holder); });
    return *holder.instance;
}

void BridgeCore::createModule(ModuleHolder& holder) {
    holder.instance = holder.moduleClass->create();
    holder.instance->bridge_ = weak_from_this();
    holder.instance->methodQueue_ = holder.methodQueue;
    holder.instance->name_ = holder.name;
    holder.created.store(true);
}

void BridgeCore::invokeOnMethodQueue(ModuleHolder& holder, std::size_t index, std::vector<Value> arguments,
                                     PromiseBlocks blocks, bool countsAsWork) {
    BridgeModule& module = instanceOf(holder);
    if (countsAsWork) addWork();
    const bool queued = holder.methodQueue->post([self = shared_from_this(), &holder, &module, index,
                                                  arguments = std::move(arguments),
                                                  blocks = std::move(blocks), countsAsWork]() mutable {
        if (self->isValid()) {
            MethodCall call(std::move(arguments), std::move(blocks));
            try {
                holder.moduleClass->methods[index].invoke(module, call);
            } catch (const std::exception& error) {
                logError(holder.bindings[index].label + " threw: " + error.what());
            } catch (...) {
                logError(holder.bindings[index].label + " threw");
            }
        }
        if (countsAsWork)
            self->workDone();
    });
    // A method queue that has shut down drops the call; its promise blocks, dropped unsettled, reject.
    if (!queued && countsAsWork)
        workDone();
}

void BridgeCore::deliverSettlement(std::uint64_t callId, Settlement settlement) {
    runOnJavaScriptThread(
        [callId, settlement = std::move(settlement)](Engine& engine) mutable {
            engine.settle(callId, std::move(settlement));
            engine.core().workDone();
        },
        false);
}

void BridgeCore::sendEvent(const std::string& moduleName, std::string eventName, Value body) {
    runOnJavaScriptThread(
        [moduleName, eventName = std::move(eventName), body = std::move(body)](Engine& engine) {
            engine.emit(moduleName, eventName, body);
        },
        true);
}

void BridgeCore::runOnMainQueue(dispatch::OnceFunction<void(BridgeCore&)> work) {
    addWork();
    host_.mainQueue().post([self = shared_from_this(), work = std::move(work)]() mutable {
        if (self->isValid()) std::move(work)(*self);
        self->workDone();
    });
}

void BridgeCore::runOnJavaScriptThread(dispatch::OnceFunction<void(Engine&)> work, bool countsAsWork) {
    if (countsAsWork) addWork();
    bool post = false;
    {
        std::lock_guard lock(inboxMutex_);
        inbox_.push_back(JavaScriptWork{std::move(work), countsAsWork});
        post = !std::exchange(drainQueued_, true);
    }
    if (!post) {
        return;
    }
    const bool queued = javaScriptThread_->post([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->drainInbox();
    });
    if (!queued) {
        dropInbox();
    }
}

void BridgeCore::dropInbox() {
    std::vector<JavaScriptWork> batch;
    {
        std::lock_guard lock(inboxMutex_);
        batch.swap(inbox_);
        drainQueued_ = false;
    }
    for (auto& item : batch) {
        if (item.countsAsWork)
            workDone();
    }
}

void BridgeCore::drainInbox() {
    std::vector<JavaScriptWork> batch;
    {
        std::lock_guard lock(inboxMutex_);
        batch.swap(inbox_);
        drainQueued_ = false;
    }
    // Each item makes its own top-level engine calls, so the promise jobs of one settlement run
    // before the next settlement, as if each had a task of its own.
    for (auto& item : batch) {
        if (isValid() && engine_) std::move(item.work)(*engine_);
        if (item.countsAsWork) workDone();
    }
    afterTopLevelCall();
}

void BridgeCore::evaluateScript(std::string source, std::string sourceURL) {
    runOnJavaScriptThread([source = std::move(source), sourceURL = std::move(sourceURL)](
                              Engine& engine) { engine.evaluate(source, sourceURL); },
                          true);
}

void BridgeCore::runApplication(std::string component, ValueMap initialProperties, int rootTag) {
    runOnJavaScriptThread([component = std::move(component), initialProperties = std::move(initialProperties),
                           rootTag](Engine& engine) { engine.runApplication(component, initialProperties, rootTag); },
                          true);
}

void BridgeCore::workDone() {
    auto left = work_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    assert(left >= 0);
    if (left == 0 && !javaScriptThread_->runsTasksOnCurrentThread()) {
        // The last work ended off the JavaScript thread: let the idle check run there (a stopped
        // thread has no script left to tell).
        static_cast<void>(javaScriptThread_->post([weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->afterTopLevelCall();
        }));
    }
}

void BridgeCore::afterTopLevelCall() {
    if (!isValid() || !isIdle()) return;
    if (!busySinceIdle_.exchange(false)) return;
    delegate_.bridgeDidBecomeIdle(owner_);
}

void BridgeCore::announceLoadFailure() {
    host_.mainQueue().post(
        [] { uikit::NSNotificationCenter::defaultCenter().postNotificationName(TRNJavaScriptDidFailToLoadNotification); });
}

void BridgeCore::reportScriptError(const ScriptError& error) { delegate_.bridgeDidReportScriptError(owner_, error); }

}  // namespace runtime::detail
