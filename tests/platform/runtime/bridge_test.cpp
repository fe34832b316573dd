// Real scripts on the real engine: promise values, rejections, argument checks, order of settlement,
// settlement exactly once, timers and script errors.
#include <gmock/gmock.h>

#include "tests/support/runtime_fixture.hpp"
#include "tests/platform/runtime/test_modules.hpp"

namespace tarn::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Every test here goes through RuntimeTest and reads the results with consoleLines, errors and
// runtimeLines.
class Bridge : public RuntimeTest {};

struct ResolvedValue {
    const char* name;
    const char* argument;  // script expression passed to TestModule.echo
    const char* expected;  // JSON.stringify of what the script receives
};

class ResolvedValues : public RuntimeTest, public ::testing::WithParamInterface<ResolvedValue> {};

// The script prints the echoed value's JSON and its typeof, so each expected line ends with the
// type.
TEST_P(ResolvedValues, ReachTheScriptAsTheyWereGiven) {
    const auto& c = GetParam();
    ASSERT_TRUE(start(std::string("NativeModules.TestModule.echo(") + c.argument +
                      ").then(v => console.log(JSON.stringify(v) + ' ' + typeof v));"));
    EXPECT_THAT(consoleLines(), ElementsAre(std::string(c.expected)));
    EXPECT_TRUE(errors().empty());
}

// undefined arrives as null. A map member that is undefined is dropped, and the keys come back
// with a ahead of z. The text case shows non-ASCII text, a character outside the basic plane and
// an embedded NUL surviving the round trip.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ResolvedValues,
    ::testing::Values(ResolvedValue{"absent", "null", "null object"},
                      ResolvedValue{"undefinedIsAbsent", "undefined", "null object"},
                      ResolvedValue{"text", "'héllo \\u{1F600} \\u0000 end'", "\"héllo 😀 \\u0000 end\" string"},
                      ResolvedValue{"number", "-2.5", "-2.5 number"}, ResolvedValue{"boolean", "true", "true boolean"},
                      ResolvedValue{"list", "[1, 'a', [true], {b: null}]", "[1,\"a\",[true],{\"b\":null}] object"},
                      ResolvedValue{"map", "{z: 1, a: {list: []}, skipped: undefined}",
                                    "{\"a\":{\"list\":[]},\"z\":1} object"}),
    [](const auto& param) { return std::string(param.param.name); });

// A list large enough that the engine collects garbage while native code builds it: every item
// must still be whole when the script reads it.
TEST_F(Bridge, ALargeListSurvivesACollectionWhileItIsBuilt) {
    // Five rounds over 20000 nested items give the collector several chances to run during
    // conversion. "whole" is printed only if every round matches item by item.
    ASSERT_TRUE(start(R"(
        const m = NativeModules.TestModule;
        const items = Array.from({length: 20000}, (_, i) => ({id: 'item-' + i, tags: ['t' + i, {n: i}]}));
        (async () => {
            let whole = true;
            for (let round = 0; round < 5; ++round) {
                const v = await m.echo(items);
                whole = whole && v.length === items.length &&
                        v.every((o, i) => o.id === 'item-' + i && o.tags[0] === 't' + i && o.tags[1].n === i);
            }
            console.log(whole ? 'whole' : 'damaged');
        })();
    )"));
    EXPECT_THAT(consoleLines(), ElementsAre("whole"));
    EXPECT_TRUE(errors().empty());
}

TEST_F(Bridge, NullOrUndefinedForATextArgumentArrivesAsAnAbsentText) {
    ASSERT_TRUE(start(R"(
        const m = NativeModules.TestModule;
        Promise.all([m.describeText('x'), m.describeText(''), m.describeText(null), m.describeText(undefined)])
            .then(v => console.log(v.join('|')));
    )"));
    // An empty text stays a text ("text:"), while null and undefined both become absent.
    EXPECT_THAT(consoleLines(), ElementsAre("text:x|text:|absent|absent"));
}

TEST_F(Bridge, ArgumentsAreConvertedByTheirDeclaredTypes) {
    ASSERT_TRUE(start(R"(
        NativeModules.TestModule.kinds(true, [1, 'two'], {k: 'v'}, null)
            .then(v => console.log(JSON.stringify(v)));
    )"));
    // The fourth argument is null here and comes back as null. resolveAfter's ms, by contrast,
    // rejects null (see nullForNumber below).
    EXPECT_THAT(consoleLines(), ElementsAre(R"({"flag":true,"list":[1,"two"],"map":{"k":"v"},"number":null})"));
}

TEST_F(Bridge, RejectReachesTheScriptAsAnErrorWithCodeMessageAndNativeError) {
    ASSERT_TRUE(start(R"(
        const m = NativeModules.TestModule;
        const show = e => console.log([e instanceof Error, e.code, e.message, e.nativeError === undefined ? 'no native error' : e.nativeError].join('|'));
        m.fail('E_ONE', 'first failed', 'The file could not be moved.').catch(show)
            .then(() => m.fail('Human readable text', '', null)).catch(show)
            .then(() => m.fail(null, null, null)).catch(e => console.log(String(e.code) + '|' + e.message));
    )"));
    // The first rejection carries code, message and native error. The second has an empty message
    // and no nativeError property. With all three null, the code reads as null and the message is
    // empty.
    EXPECT_THAT(consoleLines(), ElementsAre("true|E_ONE|first failed|The file could not be moved.",
                                            "true|Human readable text||no native error", "null|"));
    EXPECT_TRUE(errors().empty());
}

struct BadCall {
    const char* name;
    const char* call;      // a call of NativeModules.TestModule
    const char* outcome;   // what the script sees
};

class BadCalls : public RuntimeTest, public ::testing::WithParamInterface<BadCall> {};

// notes is cleared first, so any note left afterwards would show that a method ran despite its bad
// arguments. Promise-returning methods reject, while add and note throw at the call.
TEST_P(BadCalls, RejectOrThrowNamingModuleMethodAndArgumentWithoutCallingTheMethod) {
    const auto& c = GetParam();
    {
        std::lock_guard lock(TestModule::notesMutex);
        TestModule::notes.clear();
    }
    // The call is placed inside try, and a result that is thenable has its outcome logged too, so
    // either path gives exactly one line.
    ASSERT_TRUE(start(std::string("const m = NativeModules.TestModule; let r;\n"
                                  "try { r = m.") + c.call + R"(; } catch (e) { console.log('threw: ' + e.message); }
        if (r && typeof r.then === 'function') r.then(() => console.log('resolved'), e => console.log('rejected: ' + e.message));
    )"));
    EXPECT_THAT(consoleLines(), ElementsAre(std::string(c.outcome)));
    std::lock_guard lock(TestModule::notesMutex);
    EXPECT_TRUE(TestModule::notes.empty());
    EXPECT_TRUE(errors().empty());
}

// Each message names Module.method, the argument's position and declared name, and what arrived.
// An array is reported as "an array", not as an object, and the count wording says "argument" for
// one and "arguments" for two.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BadCalls,
    ::testing::Values(
        BadCall{"tooFew", "describeText()", "rejected: TestModule.describeText: expects 1 argument (text), got 0"},
        BadCall{"tooMany", "describeText('a', 'b')",
                "rejected: TestModule.describeText: expects 1 argument (text), got 2"},
        BadCall{"numberForText", "describeText(5)",
                "rejected: TestModule.describeText: argument 1 (text) must be a text or null, got a number"},
        BadCall{"nullForNumber", "resolveAfter(null, 1)",
                "rejected: TestModule.resolveAfter: argument 1 (ms) must be a number, got null"},
        BadCall{"textForBoolean", "kinds('yes', [], {}, 1)",
                "rejected: TestModule.kinds: argument 1 (flag) must be a boolean, got a string"},
        BadCall{"objectForList", "kinds(true, {}, {}, 1)",
                "rejected: TestModule.kinds: argument 2 (list) must be an array or null, got an object"},
        BadCall{"listForMap", "kinds(true, [], [], 1)",
                "rejected: TestModule.kinds: argument 3 (map) must be an object or null, got an array"},
        BadCall{"functionInside", "echo({ f() {} })",
                "rejected: TestModule.echo: argument 1 (value) holds a function, which cannot cross to native code"},
        BadCall{"syncTooFew", "add(1)", "threw: TestModule.add: expects 2 arguments (a, b), got 1"},
        BadCall{"plainWrongKind", "note(3)",
                "threw: TestModule.note: argument 1 (text) must be a text or null, got a number"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Bridge, SynchronousMethodAnswersDirectlyAndPlainMethodRunsOnTheMethodQueue) {
    {
        std::lock_guard lock(TestModule::notesMutex);
        TestModule::notes.clear();
    }
    ASSERT_TRUE(start(R"(
        console.log(String(NativeModules.TestModule.add(2, 3.5)));
        console.log(String(NativeModules.TestModule.note(null)));
        NativeModules.TestModule.note('noted');
    )"));
    // add answers 5.5 directly, and note returns undefined. A null note text is recorded as an
    // empty note, ahead of "noted".
    EXPECT_THAT(consoleLines(), ElementsAre("5.5", "undefined"));
    std::lock_guard lock(TestModule::notesMutex);
    EXPECT_THAT(TestModule::notes, ElementsAre("", "noted"));
}

TEST_F(Bridge, MethodsRunOnTheModulesMethodQueue) {
    ASSERT_TRUE(start("NativeModules.TestModule.whereAmI().then(v => console.log(JSON.stringify(v)));"));
    // whereAmI reports the thread it ran on: the module's method queue, neither the JavaScript
    // thread nor the main thread.
    EXPECT_THAT(consoleLines(), ElementsAre(R"({"onJavaScriptThread":false,"onMain":false,"onMethodQueue":true})"));
}

TEST_F(Bridge, UnknownModuleIsUndefined) {
    // An unknown module is just an undefined property, and reading it does not throw.
    ASSERT_TRUE(start("console.log(typeof NativeModules.NoSuchModule, 'TestModule' in NativeModules);"));
    EXPECT_THAT(consoleLines(), ElementsAre("undefined true"));
}

TEST_F(Bridge, SettlementsReachTheScriptInTheOrderTheyAreMade) {
    ASSERT_TRUE(start(R"(
        const m = NativeModules.TestModule, order = [];
        Promise.all([
            m.resolveAfter(200, 'later').then(v => order.push(v)),
            m.echo('first').then(v => order.push(v)),
            m.echo('second').then(v => order.push(v)),
            m.echo('third').then(v => order.push(v)),
        ]).then(() => console.log(order.join(',')));
    )"));
    // resolveAfter is called first but settles after 200 ms. The three echoes settle in the order
    // they were called.
    EXPECT_THAT(consoleLines(), ElementsAre("first,second,third,later"));
}

TEST_F(Bridge, ASecondSettlementIsIgnoredAndLoggedAsAFault) {
    ASSERT_TRUE(start("NativeModules.TestModule.settleTwice().then(v => console.log(v), e => console.log('rejected'));"));
    // Only the first resolve reaches the script.
    EXPECT_THAT(consoleLines(), ElementsAre("first"));
    // The script may be idle before the method, still on its queue, has made its later calls.
    EXPECT_TRUE(waitFor([&] { return runtimeLines(runtime::LogLevel::Fault).size() >= 2u; }));
    auto faults = runtimeLines(runtime::LogLevel::Fault);
    // Exactly two faults: the later resolve and the later reject, one each.
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_THAT(faults[0], HasSubstr("TestModule.settleTwice: the resolve block was called after"));
    EXPECT_THAT(faults[1], HasSubstr("TestModule.settleTwice: the reject block was called after"));
}

TEST_F(Bridge, APromiseDroppedUnsettledIsRejectedSoTheScriptDoesNotWaitForever) {
    ASSERT_TRUE(start("NativeModules.TestModule.drop().catch(e => console.log(e.code));"));
    // A method that drops its blocks unsettled leads to a rejection with E_PROMISE_DROPPED and
    // exactly one fault.
    EXPECT_THAT(consoleLines(), ElementsAre("E_PROMISE_DROPPED"));
    EXPECT_EQ(runtimeLines(runtime::LogLevel::Fault).size(), 1u);
}

TEST_F(Bridge, PromisesStillPendingWhenTheBridgeEndsAreDroppedWithoutAFault) {
    // The module keeps the call's blocks (or the call still waits on its method queue) when the bridge
    // ends; they go with the module, or with the call, as the bridge ends.
    bundlePath_ = folder_ / "main.jsbundle";
    // The bridge is built directly. The test waits only for "called" and then destroys the bridge
    // while hold's promise is still pending.
    std::ofstream(bundlePath_) << "NativeModules.TestModule.hold(); console.log('called');";
    bridge_ = std::make_unique<runtime::Bridge>(delegate_, uikit::LaunchOptions{}, host_);
    ASSERT_TRUE(waitFor([&] { return !consoleLines().empty(); }));
    bridge_.reset();
    // A promise pending when the bridge ends leaves a debug line rather than a fault, unlike the
    // dropped promise above.
    EXPECT_THAT(runtimeLines(runtime::LogLevel::Fault), ElementsAre());
    EXPECT_THAT(
        runtimeLines(runtime::LogLevel::Debug),
        ElementsAre(
            "TestModule.hold: the promise blocks were released unsettled after the bridge had ended"));
}

TEST_F(Bridge, EveryPromiseSettlesExactlyOnceWhileSeveralThreadsRace) {
    ASSERT_TRUE(start(R"(
        const m = NativeModules.TestModule;
        let settled = 0, resolved = 0, rejected = 0;
        const calls = [];
        for (let i = 0; i < 200; ++i) {
            calls.push(m.race(6).then(() => { ++settled; ++resolved; }, () => { ++settled; ++rejected; }));
        }
        Promise.all(calls).then(() => console.log(settled + ' ' + (resolved + rejected)));
    )"));
    // 200 calls of race(6): each settles exactly once, so both counts reach 200.
    EXPECT_THAT(consoleLines(), ElementsAre("200 200"));
    // Five of the six racers of each call lose, and each loss is a fault in the log (a loser may still
    // be on its way when the script has seen every settlement).
    EXPECT_TRUE(waitFor([&] { return runtimeLines(runtime::LogLevel::Fault).size() >= 200u * 5; }));
    // 200 calls times 5 losers gives exactly 1000 faults, no more once they have all arrived.
    EXPECT_EQ(runtimeLines(runtime::LogLevel::Fault).size(), 200u * 5);
}

// Extra setTimeout arguments reach the callback, and the cleared 5 ms timer never fires. The
// interval clears itself on its third tick and schedules a 20 ms timeout, whose measured wait must
// be at least 20 ms.
TEST_F(Bridge, TimersFireInOrderAfterTheirDelayAndClearedTimersDoNot) {
    ASSERT_TRUE(start(R"(
        const seen = [];
        setTimeout((a, b) => seen.push('args ' + a + b), 0, 'x', 'y');
        const never = setTimeout(() => seen.push('never'), 5);
        clearTimeout(never);
        let ticks = 0;
        const interval = setInterval(() => {
            if (++ticks !== 3) return;
            clearInterval(interval);
            seen.push('ticked 3');
            const before = Date.now();
            setTimeout(() => {
                seen.push('waited ' + (Date.now() - before >= 20));
                console.log(seen.join(','));
            }, 20);
        }, 2);
    )"));
    EXPECT_THAT(consoleLines(), ElementsAre("args xy,ticked 3,waited true"));
}

TEST_F(Bridge, ConsoleWritesEveryLevel) {
    ASSERT_TRUE(start("console.log('a', 1, {b: [2]}); console.warn('careful'); console.error(new Error('bad').message);"));
    // Arguments are joined with spaces and objects printed as JSON. Lines from warn and error
    // appear in consoleLines too.
    EXPECT_THAT(consoleLines(), ElementsAre("a 1 {\"b\":[2]}", "careful", "bad"));
}

TEST_F(Bridge, UncaughtErrorIsReportedWithFileAndLine) {
    ASSERT_TRUE(start("const a = 1;\n\nnull.boom();\n"));
    auto reported = errors();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].kind, runtime::ScriptError::Kind::Uncaught);
    EXPECT_EQ(reported[0].sourceURL, bundlePath_.string());
    EXPECT_EQ(reported[0].line, 3);
    EXPECT_THAT(reported[0].describe(), HasSubstr(bundlePath_.string() + ":3:"));
    EXPECT_THAT(reported[0].message, HasSubstr("TypeError"));
}

TEST_F(Bridge, SyntaxErrorIsReportedWithFileAndLine) {
    ASSERT_TRUE(start("let ok = 1;\nlet = = 2;\n"));
    auto reported = errors();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].line, 2);
    EXPECT_THAT(reported[0].message, HasSubstr("SyntaxError"));
}

TEST_F(Bridge, UnhandledRejectionIsReportedAndAHandledOneIsNot) {
    ASSERT_TRUE(start(R"(
        Promise.reject(new Error('handled')).catch(() => {});
        NativeModules.TestModule.fail('E', 'native', null).catch(() => {});
        new Promise((_, reject) => setTimeout(() =>
            reject(new Error('nobody listens')), 1));
    )"));
    auto reported = errors();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].kind, runtime::ScriptError::Kind::UnhandledRejection);
    EXPECT_THAT(reported[0].message, HasSubstr("nobody listens"));
    EXPECT_EQ(reported[0].line, 5);
}

TEST_F(Bridge, ErrorInATimerIsReportedWithItsLine) {
    ASSERT_TRUE(start("setTimeout(() => { throw new Error('in a timer'); }, 1);"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_THAT(errors()[0].message, HasSubstr("in a timer"));
    EXPECT_EQ(errors()[0].line, 1);
}

TEST_F(Bridge, AMissingBundleIsAReportedError) {
    // bundlePath_ names a file that is never written. The bridge still goes idle and reports one
    // error saying it cannot read the bundle.
    bundlePath_ = folder_ / "absent.jsbundle";
    bridge_ = std::make_unique<runtime::Bridge>(delegate_, uikit::LaunchOptions{}, host_);
    ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_THAT(errors()[0].message, HasSubstr("cannot read the script bundle"));
}

}  // namespace
}  // namespace tarn::testing
