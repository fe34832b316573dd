// Events through NativeEventEmitter on the real engine: listener hooks, events from other threads,
// the log rules for events without listeners or with an unsupported name.
#include <gmock/gmock.h>

#include "tests/platform/runtime/greeter_module.hpp"
#include "tests/support/runtime_fixture.hpp"
#include "tests/platform/runtime/test_modules.hpp"

namespace tarn::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class EventEmitter : public RuntimeTest {
protected:
    // starts and stops are static counters shared by every TestEmitter. Zeroing them here stops
    // counts from an earlier test breaking the exact equalities below.
    void SetUp() override {
        TestEmitter::starts = 0;
        TestEmitter::stops = 0;
    }
    // Looks up the module the bridge created under the script name "TestEmitter", to read its
    // listener count. Call it only after start() has succeeded.
    runtime::EventEmitter& emitter() { return static_cast<runtime::EventEmitter&>(*bridge_->moduleForName("TestEmitter")); }
};

// Trace: two listeners give count 2 but only one start, because the hook fires on the change from
// 0 to 1. Removing "first" twice leaves 1. Removing "second" brings the count to 0 and one stop.
// removeListeners(5) at zero neither goes negative nor stops again. A new listener then starts a
// second time.
TEST_F(EventEmitter, HooksFollowTheListenerCountAndItNeverGoesBelowZero) {
    ASSERT_TRUE(start(R"(
        globalThis.emitter = new NativeEventEmitter(NativeModules.TestEmitter);
        globalThis.first = emitter.addListener('Ping', () => {});
        globalThis.second = emitter.addListener('Ping', () => {});
    )"));
    EXPECT_EQ(emitter().listenerCount(), 2);
    EXPECT_EQ(TestEmitter::starts.load(), 1);
    ASSERT_TRUE(run("first.remove(); first.remove();"));  // a second remove() changes nothing
    EXPECT_EQ(emitter().listenerCount(), 1);
    EXPECT_EQ(TestEmitter::stops.load(), 0);
    ASSERT_TRUE(run("second.remove(); NativeModules.TestEmitter.removeListeners(5);"));
    EXPECT_EQ(emitter().listenerCount(), 0);
    EXPECT_EQ(TestEmitter::stops.load(), 1);
    ASSERT_TRUE(run("emitter.addListener('Ping', () => {});"));
    EXPECT_EQ(TestEmitter::starts.load(), 2);
}

// Events from different threads may interleave, but each thread's indices must climb by one. The
// single line appears only if all 4 × 250 = 1000 events arrive, and it says true only if no
// thread's order broke.
TEST_F(EventEmitter, EventsFromSeveralThreadsAllArriveInEachThreadsOrder) {
    ASSERT_TRUE(start(R"(
        const seen = new Map();
        let total = 0, inOrder = true;
        globalThis.sub = new NativeEventEmitter(NativeModules.TestEmitter).addListener('Ping', body => {
            const last = seen.has(body.thread) ? seen.get(body.thread) : -1;
            if (body.index !== last + 1) inOrder = false;
            seen.set(body.thread, body.index);
            if (++total === 4 * 250) console.log('all ' + total + ' in order: ' + inOrder);
        });
    )"));
    ASSERT_TRUE(run("NativeModules.TestEmitter.sendFromThreads(4, 250);"));
    EXPECT_THAT(consoleLines(), ElementsAre("all 1000 in order: true"));
}

TEST_F(EventEmitter, EventSentFromCppOnAnotherThreadReachesTheListener) {
    ASSERT_TRUE(start(R"(
        new NativeEventEmitter(NativeModules.Greeter).addListener('Waved', body => console.log('waved ' + body.hand));
    )"));
    auto& greeter = static_cast<Greeter&>(*bridge_->moduleForName("Greeter"));
    // observing turns true in startObserving, so waiting for it makes sure the listener has
    // reached the native side. An event sent earlier would be dropped with the no-listeners
    // warning.
    ASSERT_TRUE(waitFor([&] { return greeter.observing.load(); }));
    std::thread([&] { greeter.wave(); }).join();
    // The sending thread has already finished, but the console line may still be pending, so the
    // test polls for it.
    ASSERT_TRUE(waitFor([&] { return !consoleLines().empty(); }));
    EXPECT_THAT(consoleLines(), ElementsAre("waved right"));
}

TEST_F(EventEmitter, AnEventWithoutListenersIsDroppedWithAWarning) {
    // The event goes out while no listener exists, so the console stays empty and only the warning
    // is logged.
    ASSERT_TRUE(start("NativeModules.Greeter.wave();"));
    EXPECT_TRUE(consoleLines().empty());
    EXPECT_THAT(runtimeLines(runtime::LogLevel::Warning),
                ElementsAre("Sending `Waved` with no listeners registered."));
}

TEST_F(EventEmitter, AnUnsupportedEventNameIsAnErrorInTheLog) {
    ASSERT_TRUE(start(R"(
        new NativeEventEmitter(NativeModules.TestEmitter).addListener('Pong', () => console.log('delivered'));
        NativeModules.TestEmitter.sendUnsupported();
    )"));
    EXPECT_TRUE(consoleLines().empty());
    auto errorLines = runtimeLines(runtime::LogLevel::Error);
    // Both adding a listener for 'Pong' and sending 'Pong' log an error, so index 1 is the send.
    ASSERT_EQ(errorLines.size(), 2u);  // the listener for it, then the event
    EXPECT_THAT(errorLines[1], HasSubstr("`Pong` is not a supported event type for TestEmitter"));
}

TEST_F(EventEmitter, AnExceptionInOneHandlerIsReportedAndTheOthersStillRun) {
    ASSERT_TRUE(start(R"(
        const e = new NativeEventEmitter(NativeModules.Greeter);
        e.addListener('Waved', () => { throw new Error('handler failed'); });
        e.addListener('Waved', () => console.log('second handler ran'));
        setTimeout(() => NativeModules.Greeter.wave(), 5);
    )"));
    // The throwing handler is registered first, but the second handler still runs, and the
    // exception is reported once through errors().
    EXPECT_THAT(consoleLines(), ElementsAre("second handler ran"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_THAT(errors()[0].message, HasSubstr("handler failed"));
}

TEST_F(EventEmitter, ScriptMisuseOfTheEmitterThrows) {
    ASSERT_TRUE(start(R"(
        try { new NativeEventEmitter(undefined); } catch (e) { console.log(e.message); }
        try { new NativeEventEmitter(NativeModules.Greeter).addListener('Waved', 'not a function'); } catch (e) { console.log(e.message); }
    )"));
    EXPECT_THAT(consoleLines(), ElementsAre("NativeEventEmitter needs a native module",
                                            "NativeEventEmitter.addListener: the handler must be a function"));
}

}  // namespace
}  // namespace tarn::testing
