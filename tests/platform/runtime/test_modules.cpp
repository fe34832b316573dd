/*
 * Bodies of the test modules declared in test_modules.hpp, and their registration. TestModule
 * settles promises from a delayed cooperative-pool task or from racing threads, and reports which
 * queue or thread runs a call. TestEmitter sends numbered events from several threads.
 * TestMainQueueModule counts its constructions and records whether each one ran on the main queue.
 * TestBoxManager makes a tagged view. The five RegisterModule objects at the end fix the
 * registration order that the registry test checks.
 */
#include "tests/platform/runtime/test_modules.hpp"

#include <chrono>
#include <memory>

#include "platform/dispatch/thread_host.hpp"
#include "platform/runtime/module_registry.hpp"

namespace tarn::testing {

void TestModule::resolveAfter(double ms, runtime::Value value, runtime::PromiseResolveBlock resolve,
                              runtime::PromiseRejectBlock) {
    // Resolves from a task of the cooperative pool, not from the method queue.
    auto shared = std::make_shared<runtime::PromiseResolveBlock>(std::move(resolve));
    // A pool that has shut down drops the task; the resolve block, dropped unsettled, rejects.
    static_cast<void>(dispatch::ThreadHost::current().cooperativePool().postDelayed(
        [shared, value = std::move(value)]() mutable { (*shared)(std::move(value)); },
        std::chrono::milliseconds(static_cast<int>(ms))));
}

// Even-numbered racers resolve with their index and odd-numbered ones reject with E_RACE. With
// threads = 3, racers 0 and 2 resolve and racer 1 rejects. The method returns only after every
// racer has called its block.
void TestModule::race(double threads, runtime::PromiseResolveBlock resolve, runtime::PromiseRejectBlock reject) {
    // Several threads call the blocks at once; only one call may settle the promise.
    auto blocks = std::make_shared<std::pair<runtime::PromiseResolveBlock, runtime::PromiseRejectBlock>>(
        std::move(resolve), std::move(reject));
    std::vector<std::thread> racers;
    // Every racer spins on this flag. It is set only after all the threads exist, so the calls to
    // the blocks overlap as much as possible.
    auto start = std::make_shared<std::atomic<bool>>(false);
    for (int i = 0; i < static_cast<int>(threads); ++i) {
        racers.emplace_back([blocks, start, i] {
            while (!start->load()) std::this_thread::yield();
            if (i % 2 == 0) {
                blocks->first(i);
            } else {
                blocks->second("E_RACE", "racer " + std::to_string(i), std::nullopt);
            }
        });
    }
    start->store(true);
    for (auto& racer : racers) racer.join();
}

void TestModule::whereAmI(runtime::PromiseResolveBlock resolve, runtime::PromiseRejectBlock) {
    // Each flag compares the calling thread with one queue, so the script can see where the method
    // ran.
    resolve(runtime::ValueMap{
        {"onMethodQueue", methodQueue()->runsTasksOnCurrentThread()},
        {"onMain", dispatch::ThreadHost::current().mainQueue().runsTasksOnCurrentThread()},
        {"onJavaScriptThread", dispatch::ThreadHost::current().javaScriptThread()->runsTasksOnCurrentThread()},
    });
}

// Sender t sends events with indices 0 to each−1 in order, so a listener can check the order
// within each thread; 4 threads of 250 events each give 1000. The method joins every sender, so
// all sends have happened before it returns.
void TestEmitter::sendFromThreads(double threads, double each) {
    std::vector<std::thread> senders;
    for (int t = 0; t < static_cast<int>(threads); ++t) {
        senders.emplace_back([this, t, each] {
            for (int i = 0; i < static_cast<int>(each); ++i) {
                sendEventWithName("Ping", runtime::ValueMap{{"thread", t}, {"index", i}});
            }
        });
    }
    for (auto& sender : senders) sender.join();
}

TestMainQueueModule::TestMainQueueModule() {
    ++created;
    // Records whether construction ran on the main queue, which lets tests check where the
    // registry created the module.
    createdOnMain = dispatch::ThreadHost::current().mainQueue().runsTasksOnCurrentThread();
}

std::shared_ptr<uikit::UIView> TestBoxManager::view() {
    auto view = std::make_shared<uikit::UIView>();
    // The "TestBox" accessibility identifier lets a test find this view.
    view->setAccessibilityIdentifier("TestBox");
    return view;
}

namespace {
// Registration follows the order of these definitions, and KeepsTheOrderOfRegistration expects
// exactly this order.
const runtime::RegisterModule<TestModule> testModule;
const runtime::RegisterModule<TestEmitter> testEmitter;
const runtime::RegisterModule<TestMainQueueModule> testMainQueueModule;
const runtime::RegisterModule<TestLazyModule> testLazyModule;
const runtime::RegisterModule<TestBoxManager> testBoxManager;
}  // namespace

}  // namespace tarn::testing
