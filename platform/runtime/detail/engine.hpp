#pragma once
// The JavaScriptCore side of the bridge: one global context, confined to the JavaScript thread, with
// the script API installed. Only the runtime's own sources include this header; nothing of the engine
// leaves it. Every engine call here is made on the JavaScript thread, from a top-level task, because
// the engine runs promise jobs only when the outermost API call returns.

#include <JavaScriptCore/JavaScript.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/runtime/promise.hpp"
#include "platform/runtime/script_error.hpp"
#include "platform/runtime/value.hpp"

namespace runtime::detail {

class BridgeCore;
struct MethodBinding;

class Engine {
public:
    explicit Engine(BridgeCore& core);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Evaluates a script; an exception becomes a reported error. Answers whether it ran to its end.
    bool evaluate(const std::string& source, const std::string& sourceURL);
    void settle(std::uint64_t callId, Settlement settlement);
    void emit(const std::string& moduleName, const std::string& eventName, const Value& body);
    void runApplication(const std::string& component, const ValueMap& initialProperties, int rootTag);

    // Native entry points (called by the engine's callbacks).
    JSValueRef callMethod(MethodBinding& binding, std::size_t argc, const JSValueRef argv[], JSValueRef* exception);
    JSValueRef requireModule(const std::string& name);
    int setTimer(JSObjectRef callback, std::vector<JSValueRef> arguments, double delayMs, bool repeats);
    void clearTimer(int id);
    void fireTimer(int id);
    void reportException(JSValueRef exception, ScriptError::Kind kind);

    JSGlobalContextRef context() const { return context_; }
    BridgeCore& core() { return core_; }

    // Conversions (JavaScript thread).
    JSValueRef toJS(const Value& value);
    // Converts a script value; on failure answers false with `why` set.
    bool fromJS(JSValueRef value, Value& out, std::string& why, int depth = 0);
    JSObjectRef makeError(const std::string& message);
    std::string stringOf(JSValueRef value);

private:
    struct PendingPromise {
        JSObjectRef resolve;
        JSObjectRef reject;
    };
    struct Timer {
        JSObjectRef callback;
        std::vector<JSValueRef> arguments;
        std::chrono::milliseconds interval;
        bool repeats;
    };

    void installGlobals();
    void scheduleTimer(int id, std::chrono::milliseconds delay);
    void callFunction(JSObjectRef function, JSObjectRef thisObject, std::span<const JSValueRef> arguments);
    JSObjectRef makeFunction(const char* name, JSObjectCallAsFunctionCallback callback);

    BridgeCore& core_;
    JSGlobalContextRef context_ = nullptr;
    JSClassRef methodClass_ = nullptr;
    JSObjectRef internals_ = nullptr;  // the prelude's answer: emit, runApplication
    JSObjectRef emitFunction_ = nullptr;
    JSObjectRef runApplicationFunction_ = nullptr;

    std::uint64_t nextCallId_ = 1;
    std::unordered_map<std::uint64_t, PendingPromise> pending_;
    int nextTimerId_ = 1;
    std::unordered_map<int, Timer> timers_;
};

// The script API written in JavaScript (NativeEventEmitter, Linking, AppRegistry, ...).
extern const char* const kPreludeSource;

}  // namespace runtime::detail
