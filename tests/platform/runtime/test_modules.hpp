#pragma once
// Modules registered only in the runtime's test binary (test_modules.cpp registers them).

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/event_emitter.hpp"
#include "platform/runtime/view_manager.hpp"

namespace tarn::testing {

#define TARN_TEST_RECORD(fn, text, sync)                                         \
    static const runtime::MethodRecord* trn_export_##fn() {                      \
        static constexpr runtime::MethodRecord record{"", text, sync};           \
        return &record;                                                          \
    }

class TestModule : public runtime::BridgeModule {
public:
    static constexpr std::string_view runtimeClassName = "TRNTestModule";
    static std::string moduleName() { return ""; }

    TARN_TEST_RECORD(echo, "echo:(id)value withResolver:(TRNPromiseResolveBlock)resolve withRejecter:(TRNPromiseRejectBlock)reject", false)
    TARN_TEST_RECORD(describeText, "describeText:(NSString *)text withResolver:(TRNPromiseResolveBlock)resolve withRejecter:(TRNPromiseRejectBlock)reject", false)
    TARN_TEST_RECORD(fail, "fail:(NSString *)code message:(NSString *)message error:(NSString *)error withResolver:(TRNPromiseResolveBlock)resolve withRejecter:(TRNPromiseRejectBlock)reject", false)
    TARN_TEST_RECORD(settleTwice, "settleTwice:(TRNPromiseResolveBlock)resolve withRejecter:(TRNPromiseRejectBlock)reject", false)
    TARN_TEST_RECORD(drop, "drop:(TRNPromiseResolveBlock)resolve withRejecter:(TRNPromiseRejectBlock)reject", false)
    TARN_TEST_RECORD(hold, "hold:(TRNPromiseResolveBlock)resolve withRejecter:(TRNPromiseRejectBlock)reject", false)
    TARN_TEST_RECORD(resolveAfter, "resolveAfter:(double)ms value:(id)value withResolver:(TRNPromiseResolveBlock)resolve withRejecter:(TRNPromiseRejectBlock)reject", false)
    TARN_TEST_RECORD(race, "race:(double)threads withResolver:(TRNPromiseResolveBlock)resolve withRejecter:(TRNPromiseRejectBlock)reject", false)
    TARN_TEST_RECORD(whereAmI, "whereAmI:(TRNPromiseResolveBlock)resolve withRejecter:(TRNPromiseRejectBlock)reject", false)
    TARN_TEST_RECORD(add, "add:(double)a to:(double)b", true)
    TARN_TEST_RECORD(note, "note:(NSString *)text", false)
    TARN_TEST_RECORD(kinds, "kinds:(BOOL)flag list:(NSArray *)list map:(NSDictionary *)map number:(NSNumber *)number withResolver:(TRNPromiseResolveBlock)resolve withRejecter:(TRNPromiseRejectBlock)reject", false)

    static std::vector<runtime::ExportedMethod> exportedMethods() {
        using runtime::exportMethod;
        return {exportMethod(*trn_export_echo(), &TestModule::echo),
                exportMethod(*trn_export_describeText(), &TestModule::describeText),
                exportMethod(*trn_export_fail(), &TestModule::fail),
                exportMethod(*trn_export_settleTwice(), &TestModule::settleTwice),
                exportMethod(*trn_export_drop(), &TestModule::drop),
                exportMethod(*trn_export_hold(), &TestModule::hold),
                exportMethod(*trn_export_resolveAfter(), &TestModule::resolveAfter),
                exportMethod(*trn_export_race(), &TestModule::race),
                exportMethod(*trn_export_whereAmI(), &TestModule::whereAmI),
                exportMethod(*trn_export_add(), &TestModule::add),
                exportMethod(*trn_export_note(), &TestModule::note),
                exportMethod(*trn_export_kinds(), &TestModule::kinds)};
    }

    void echo(runtime::Value value, runtime::PromiseResolveBlock resolve, runtime::PromiseRejectBlock) {
        resolve(std::move(value));
    }
    void describeText(std::optional<std::string> text, runtime::PromiseResolveBlock resolve,
                      runtime::PromiseRejectBlock) {
        resolve(text ? "text:" + *text : "absent");
    }
    void fail(std::optional<std::string> code, std::optional<std::string> message, std::optional<std::string> error,
              runtime::PromiseResolveBlock, runtime::PromiseRejectBlock reject) {
        reject(code, message, error ? std::optional(foundation::Error{*error}) : std::nullopt);
    }
    void settleTwice(runtime::PromiseResolveBlock resolve, runtime::PromiseRejectBlock reject) {
        resolve("first");
        resolve("second");
        reject("E_LATE", "too late", std::nullopt);
    }
    void drop(runtime::PromiseResolveBlock, runtime::PromiseRejectBlock) {}
    // Keeps the blocks unsettled for as long as the module lives (method queue).
    void hold(runtime::PromiseResolveBlock resolve, runtime::PromiseRejectBlock reject) {
        held.emplace_back(std::move(resolve), std::move(reject));
    }
    std::vector<std::pair<runtime::PromiseResolveBlock, runtime::PromiseRejectBlock>> held;
    void resolveAfter(double ms, runtime::Value value, runtime::PromiseResolveBlock resolve,
                      runtime::PromiseRejectBlock reject);
    void race(double threads, runtime::PromiseResolveBlock resolve, runtime::PromiseRejectBlock reject);
    void whereAmI(runtime::PromiseResolveBlock resolve, runtime::PromiseRejectBlock reject);
    double add(double a, double b) { return a + b; }
    void note(std::string text) {
        std::lock_guard lock(notesMutex);
        notes.push_back(std::move(text));
    }
    void kinds(bool flag, runtime::ValueList list, runtime::ValueMap map, runtime::Value number,
               runtime::PromiseResolveBlock resolve, runtime::PromiseRejectBlock) {
        resolve(runtime::ValueMap{{"flag", flag}, {"list", list}, {"map", map}, {"number", number}});
    }

    static inline std::mutex notesMutex;
    static inline std::vector<std::string> notes;
    static inline std::atomic<int> raceWinners{0};
};

class TestEmitter : public runtime::EventEmitter {
public:
    static constexpr std::string_view runtimeClassName = "TestEmitter";
    static std::string moduleName() { return ""; }

    TARN_TEST_RECORD(sendFromThreads, "sendFromThreads:(double)threads each:(double)each", false)
    TARN_TEST_RECORD(sendUnsupported, "sendUnsupported", false)
    static std::vector<runtime::ExportedMethod> exportedMethods() {
        return {runtime::exportMethod(*trn_export_sendFromThreads(), &TestEmitter::sendFromThreads),
                runtime::exportMethod(*trn_export_sendUnsupported(), &TestEmitter::sendUnsupported)};
    }

    std::vector<std::string> supportedEvents() const override { return {"Ping"}; }
    void startObserving() override { ++starts; }
    void stopObserving() override { ++stops; }

    // Sends `each` events from each of `threads` threads at once; the body tells thread and order.
    void sendFromThreads(double threads, double each);
    void sendUnsupported() { sendEventWithName("Pong", runtime::ValueMap{}); }

    static inline std::atomic<int> starts{0};
    static inline std::atomic<int> stops{0};
};

// Has an initialiser of its own and no main-queue answer: created on the main queue at start.
class TestMainQueueModule : public runtime::BridgeModule {
public:
    static constexpr std::string_view runtimeClassName = "TestMainQueueModule";
    static std::string moduleName() { return "MainQueueModule"; }
    static constexpr bool hasOwnInitializer = true;
    TestMainQueueModule();

    static inline std::atomic<int> created{0};
    static inline std::atomic<bool> createdOnMain{false};
};

// Not used by any script before the check: stays uncreated.
class TestLazyModule : public runtime::BridgeModule {
public:
    static constexpr std::string_view runtimeClassName = "TestLazyModule";
    static std::string moduleName() { return ""; }
    TestLazyModule() { ++created; }
    static inline std::atomic<int> created{0};
};

class TestBoxManager : public runtime::ViewManager {
public:
    static constexpr std::string_view runtimeClassName = "TRNTestBoxManager";
    static std::string moduleName() { return ""; }
    static bool requiresMainQueueSetup() { return true; }
    std::shared_ptr<uikit::UIView> view() override;
};

#undef TARN_TEST_RECORD

}  // namespace tarn::testing
