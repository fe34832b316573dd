/*
 * Runs one JavaScriptCore global context for a bridge on the JavaScript thread and carries calls
 * both ways between script and native code. The constructor installs native functions (timers,
 * logging, module lookup, view creation) and evaluates a prelude whose returned object supplies
 * the `emit` and `runApplication` functions used later. Script calls to module methods pass
 * through `callMethod`, which checks and converts the arguments, then either runs the method at
 * once, queues it on the module's method queue, or returns a promise stored in `pending_` by call
 * id until `settle` runs. Timers live in `timers_` and count as pending work of the core from
 * `setTimer` until `clearTimer`. Every script value held past a callback is protected from the
 * collector and unprotected when released or in the destructor.
 */
#include "platform/runtime/detail/engine.hpp"

#include <cmath>
#include <limits>
#include <span>

#include "platform/runtime/detail/bridge_core.hpp"
#include "platform/runtime/detail/js_text.hpp"
#include "platform/runtime/log.hpp"

// Exported by the engine library but declared only in its private headers: reports promises rejected
// with no handler, through a function of the context.
extern "C" JS_EXPORT void JSGlobalContextSetUnhandledRejectionCallback(JSGlobalContextRef ctx, JSObjectRef function,
                                                                       JSValueRef* exception);

namespace runtime::detail {
namespace {

// The native callbacks receive no user data, so they reach their engine through this pointer; the
// constructor sets it and the destructor clears it only if it still points at that engine.
thread_local Engine* currentEngine = nullptr;

// Only meaningful inside callbacks running on the thread that constructed the engine, where
// `currentEngine` is set.
Engine& engine() { return *currentEngine; }

JSValueRef undefinedValue(JSContextRef ctx) { return JSValueMakeUndefined(ctx); }

// The engine raises `*exception` in the script once the callback returns, so every caller returns
// nullptr right after this.
void throwError(JSContextRef, JSValueRef* exception, const std::string& message) {
    *exception = engine().makeError(message);
}

// Missing or non-string arguments give an empty string with no coercion, so a number 5 reads as
// "".
std::string argumentText(JSContextRef ctx, std::size_t argc, const JSValueRef argv[], std::size_t index) {
    if (index >= argc || !JSValueIsString(ctx, argv[index])) return {};
    return engine().stringOf(argv[index]);
}

// A missing argument gives NaN; a present one is coerced, so "2" becomes 2, and a conversion
// exception is discarded through the null out-parameter.
double argumentNumber(JSContextRef ctx, std::size_t argc, const JSValueRef argv[], std::size_t index) {
    if (index >= argc) return std::numeric_limits<double>::quiet_NaN();
    return JSValueToNumber(ctx, argv[index], nullptr);
}

// --- native entry points -------------------------------------------------------------------------

JSValueRef nativeLog(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*) {
    // Level 2 logs an error, 1 a warning, anything else (including NaN for a missing level) an
    // info line.
    double level = argumentNumber(ctx, argc, argv, 0);
    std::string text = argumentText(ctx, argc, argv, 1);
    log(LogSource::Console, level == 2 ? LogLevel::Error : level == 1 ? LogLevel::Warning : LogLevel::Info, text);
    return undefinedValue(ctx);
}

JSValueRef nativeRequireModule(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                               JSValueRef*) {
    return engine().requireModule(argumentText(ctx, argc, argv, 0));
}

JSValueRef nativeHasModule(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                           JSValueRef*) {
    // Only looks the name up; unlike `requireModule` it never creates the module.
    return JSValueMakeBoolean(ctx, engine().core().holderForName(argumentText(ctx, argc, argv, 0)) != nullptr);
}

JSValueRef nativeModuleNames(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    ValueList names;
    // Names follow the order of the core's module list.
    for (const auto& holder : engine().core().modules()) names.emplace_back(holder->name);
    return engine().toJS(Value(std::move(names)));
}

JSValueRef nativeReportError(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                             JSValueRef*) {
    // With no argument the report carries `undefined`.
    engine().reportException(argc > 0 ? argv[0] : undefinedValue(ctx), ScriptError::Kind::Uncaught);
    return undefinedValue(ctx);
}

JSValueRef nativeUnhandledRejection(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                                    JSValueRef*) {
    // The rejection reason is read from the second argument; without one the report carries
    // `undefined`.
    engine().reportException(argc > 1 ? argv[1] : undefinedValue(ctx), ScriptError::Kind::UnhandledRejection);
    return undefinedValue(ctx);
}

JSValueRef nativeCreateView(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                            JSValueRef* exception) {
    std::string component = argumentText(ctx, argc, argv, 0);
    auto& core = engine().core();
    ModuleHolder* manager = core.viewManagerForComponent(component);
    if (manager == nullptr) {
        throwError(ctx, exception, "UIManager.createView: no view component is named \"" + component + "\"");
        return nullptr;
    }
    // The tag is taken on the JavaScript thread and returned at once, while the view is made later
    // on the main queue, so the script holds the tag before the view exists.
    int tag = core.allocateTag();
    core.runOnMainQueue([manager, tag, component](BridgeCore& c) {
        // `instanceOf` on the main queue creates the view manager module there if this is its
        // first use.
        auto& viewManager = static_cast<ViewManager&>(c.instanceOf(*manager));
        auto view = viewManager.view();
        if (!view) {
            // A missing view is only logged; the script has already received its tag.
            logError("the view manager of " + component + " made no view");
            return;
        }
        c.viewRegistry().addView(tag, component, std::move(view));
    });
    return JSValueMakeNumber(ctx, tag);
}

bool tagArgument(JSContextRef ctx, size_t argc, const JSValueRef argv[], std::size_t index, int& tag) {
    double n = argumentNumber(ctx, argc, argv, index);
    // Only whole, finite numbers from 0 to INT_MAX pass: 3.0 gives 3, while 3.5, -1, Infinity and
    // a missing argument (NaN) fail.
    if (!std::isfinite(n) || n != std::floor(n) || n < 0 || n > std::numeric_limits<int>::max()) return false;
    tag = static_cast<int>(n);
    return true;
}

JSValueRef nativeAddChild(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                          JSValueRef* exception) {
    int parent = 0, child = 0;
    if (!tagArgument(ctx, argc, argv, 0, parent) || !tagArgument(ctx, argc, argv, 1, child)) {
        throwError(ctx, exception, "UIManager.addChild: the parent and child must be view tags");
        return nullptr;
    }
    // The tags are checked only for form here; whether they name views is learned on the main
    // queue, where a failure is logged and never reaches the script.
    engine().core().runOnMainQueue([parent, child](BridgeCore& c) {
        if (!c.viewRegistry().addChild(parent, child)) {
            logError("UIManager.addChild: cannot add view " + std::to_string(child) + " to view " +
                     std::to_string(parent));
        }
    });
    return undefinedValue(ctx);
}

JSValueRef nativeRemoveView(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                            JSValueRef* exception) {
    int tag = 0;
    if (!tagArgument(ctx, argc, argv, 0, tag)) {
        throwError(ctx, exception, "UIManager.removeView: the argument must be a view tag");
        return nullptr;
    }
    engine().core().runOnMainQueue([tag](BridgeCore& c) {
        if (!c.viewRegistry().removeView(tag)) logError("UIManager.removeView: no view " + std::to_string(tag));
    });
    return undefinedValue(ctx);
}

JSValueRef startTimer(JSContextRef ctx, size_t argc, const JSValueRef argv[], JSValueRef* exception, bool repeats) {
    const char* name = repeats ? "setInterval" : "setTimeout";
    // Both the value being an object and that object being callable are checked, so a plain object
    // is rejected with the same message.
    if (argc == 0 || !JSValueIsObject(ctx, argv[0]) ||
        !JSObjectIsFunction(ctx, JSValueToObject(ctx, argv[0], nullptr))) {
        throwError(ctx, exception, std::string(name) + ": the callback must be a function");
        return nullptr;
    }
    // A missing delay reads as NaN, which `setTimer` turns into 0.
    double delay = argumentNumber(ctx, argc, argv, 1);
    std::vector<JSValueRef> extra;
    // Arguments after the delay are kept and passed to the callback on every firing.
    for (std::size_t i = 2; i < argc; ++i) extra.push_back(argv[i]);
    int id = engine().setTimer(JSValueToObject(ctx, argv[0], nullptr), std::move(extra), delay, repeats);
    return JSValueMakeNumber(ctx, id);
}

JSValueRef nativeSetTimeout(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                            JSValueRef* exception) {
    return startTimer(ctx, argc, argv, exception, false);
}

JSValueRef nativeSetInterval(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                             JSValueRef* exception) {
    return startTimer(ctx, argc, argv, exception, true);
}

JSValueRef nativeClearTimer(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                            JSValueRef*) {
    int id = 0;
    // A malformed or unknown id is ignored without error; since both clear functions share this,
    // either one clears either kind of timer.
    if (tagArgument(ctx, argc, argv, 0, id)) engine().clearTimer(id);
    return undefinedValue(ctx);
}

JSValueRef methodTrampoline(JSContextRef, JSObjectRef function, JSObjectRef, size_t argc, const JSValueRef argv[],
                            JSValueRef* exception) {
    // The private data is the address of a `MethodBinding` inside its holder's `bindings`, set by
    // `requireModule`, so that vector must not move its items while these functions exist.
    auto* binding = static_cast<MethodBinding*>(JSObjectGetPrivate(function));
    return engine().callMethod(*binding, argc, argv, exception);
}

void setProperty(JSContextRef ctx, JSObjectRef object, const std::string& name, JSValueRef value,
                 JSPropertyAttributes attributes = kJSPropertyAttributeNone) {
    JSStringRef key = makeJSString(name);
    // Any exception from setting the property is discarded.
    JSObjectSetProperty(ctx, object, key, value, attributes, nullptr);
    JSStringRelease(key);
}

JSValueRef getProperty(JSContextRef ctx, JSObjectRef object, const char* name) {
    JSStringRef key = JSStringCreateWithUTF8CString(name);
    JSValueRef value = JSObjectGetProperty(ctx, object, key, nullptr);
    JSStringRelease(key);
    return value;
}

// Builds the "got ..." part of argument errors; arrays and functions are named apart from plain
// objects.
const char* kindOfValue(JSContextRef ctx, JSValueRef value) {
    switch (JSValueGetType(ctx, value)) {
        case kJSTypeUndefined: return "undefined";
        case kJSTypeNull: return "null";
        case kJSTypeBoolean: return "a boolean";
        case kJSTypeNumber: return "a number";
        case kJSTypeString: return "a string";
        case kJSTypeSymbol: return "a symbol";
        case kJSTypeBigInt: return "a bigint";
        case kJSTypeObject:
            if (JSValueIsArray(ctx, value)) return "an array";
            if (JSObjectIsFunction(ctx, JSValueToObject(ctx, value, nullptr))) return "a function";
            return "an object";
    }
    return "a value";
}

// Converts one script argument by its declared kind; answers the problem, or empty.
std::string convertArgument(Engine& e, const DeclaredArgument& declared, JSValueRef value, Value& out) {
    JSContextRef ctx = e.context();
    bool isNullish = JSValueIsUndefined(ctx, value) || JSValueIsNull(ctx, value);
    auto wrongKind = [&] {
        return std::string("must be ") + describeKind(declared.kind) +
               (declared.acceptsNull ? " or null" : "") + ", got " + kindOfValue(ctx, value);
    };
    // `undefined` and `null` are treated alike and pass only when the declared argument accepts
    // null, giving a null `Value`.
    if (isNullish) {
        if (!declared.acceptsNull) return wrongKind();
        out = Value();
        return {};
    }
    // Scalar kinds are checked strictly without coercion: passing "3" where a number is declared
    // fails with "must be " + describeKind(...) + ", got a string".
    switch (declared.kind) {
        case ArgumentKind::Text:
            if (!JSValueIsString(ctx, value)) return wrongKind();
            out = Value(e.stringOf(value));
            return {};
        case ArgumentKind::Number:
            if (!JSValueIsNumber(ctx, value)) return wrongKind();
            out = Value(JSValueToNumber(ctx, value, nullptr));
            return {};
        case ArgumentKind::Boolean:
            if (!JSValueIsBoolean(ctx, value)) return wrongKind();
            out = Value(JSValueToBoolean(ctx, value));
            return {};
        case ArgumentKind::List:
            if (!JSValueIsArray(ctx, value)) return wrongKind();
            // List and map values are only shape-checked here; the `fromJS` call below converts
            // their contents and may still fail on a nested item.
            break;
        case ArgumentKind::Map:
            if (!JSValueIsObject(ctx, value) || JSValueIsArray(ctx, value) ||
                JSObjectIsFunction(ctx, JSValueToObject(ctx, value, nullptr))) {
                return wrongKind();
            }
            break;
        // These kinds take any value; only the deep conversion below can refuse it.
        case ArgumentKind::Any:
        case ArgumentKind::Resolve:
        case ArgumentKind::Reject:
            break;
    }
    std::string why;
    if (!e.fromJS(value, out, why)) return why;
    return {};
}

}  // namespace

Engine::Engine(BridgeCore& core) : core_(core) {
    // Set before anything else so the prelude and any callback it triggers during `installGlobals`
    // find this engine.
    currentEngine = this;
    context_ = JSGlobalContextCreate(nullptr);
    JSClassDefinition methodDefinition = kJSClassDefinitionEmpty;
    methodDefinition.className = "NativeMethod";
    // Objects made from this class call `methodTrampoline` when the script calls them.
    methodDefinition.callAsFunction = methodTrampoline;
    methodClass_ = JSClassCreate(&methodDefinition);
    installGlobals();
}

Engine::~Engine() {
    // Each stored promise and timer still holds protected values; they are released before the
    // context goes.
    for (auto& [id, pending] : pending_) {
        JSValueUnprotect(context_, pending.resolve);
        JSValueUnprotect(context_, pending.reject);
    }
    pending_.clear();
    for (auto& [id, timer] : timers_) {
        JSValueUnprotect(context_, timer.callback);
        for (auto argument : timer.arguments) JSValueUnprotect(context_, argument);
    }
    timers_.clear();
    // Any of these stays null when `installGlobals` stopped on a prelude failure, hence the check.
    for (JSObjectRef held : {internals_, emitFunction_, runApplicationFunction_}) {
        if (held) JSValueUnprotect(context_, held);
    }
    JSClassRelease(methodClass_);
    JSGlobalContextRelease(context_);
    if (currentEngine == this) currentEngine = nullptr;
}

JSObjectRef Engine::makeFunction(const char* name, JSObjectCallAsFunctionCallback callback) {
    JSStringRef jsName = JSStringCreateWithUTF8CString(name);
    JSObjectRef function = JSObjectMakeFunctionWithCallback(context_, jsName, callback);
    JSStringRelease(jsName);
    return function;
}

// Timer functions go on the global object, while the other natives go on a separate plain object
// handed only to the prelude. The prelude must evaluate to a function taking (global, native) and
// returning an object with `emit` and `runApplication`; on any failure the error is reported and
// those stay null, which makes `emit` and `runApplication` do nothing.
void Engine::installGlobals() {
    JSObjectRef global = JSContextGetGlobalObject(context_);
    setProperty(context_, global, "setTimeout", makeFunction("setTimeout", nativeSetTimeout));
    setProperty(context_, global, "setInterval", makeFunction("setInterval", nativeSetInterval));
    setProperty(context_, global, "clearTimeout", makeFunction("clearTimeout", nativeClearTimer));
    setProperty(context_, global, "clearInterval", makeFunction("clearInterval", nativeClearTimer));

    JSObjectRef rejections = makeFunction("onUnhandledRejection", nativeUnhandledRejection);
    // Registers a function of the context that the engine calls for each promise rejected with no
    // handler.
    JSGlobalContextSetUnhandledRejectionCallback(context_, rejections, nullptr);

    JSObjectRef native = JSObjectMake(context_, nullptr, nullptr);
    setProperty(context_, native, "log", makeFunction("log", nativeLog));
    setProperty(context_, native, "requireModule", makeFunction("requireModule", nativeRequireModule));
    setProperty(context_, native, "hasModule", makeFunction("hasModule", nativeHasModule));
    setProperty(context_, native, "moduleNames", makeFunction("moduleNames", nativeModuleNames));
    setProperty(context_, native, "reportError", makeFunction("reportError", nativeReportError));
    setProperty(context_, native, "createView", makeFunction("createView", nativeCreateView));
    setProperty(context_, native, "addChild", makeFunction("addChild", nativeAddChild));
    setProperty(context_, native, "removeView", makeFunction("removeView", nativeRemoveView));

    JSStringRef source = makeJSString(kPreludeSource);
    JSStringRef url = JSStringCreateWithUTF8CString("tarn-runtime-prelude.js");
    JSValueRef exception = nullptr;
    JSValueRef factory = JSEvaluateScript(context_, source, nullptr, url, 1, &exception);
    JSStringRelease(source);
    JSStringRelease(url);
    if (exception || !JSValueIsObject(context_, factory)) {
        reportException(exception, ScriptError::Kind::Uncaught);
        return;
    }
    JSValueRef arguments[] = {global, native};
    JSValueRef answer =
        JSObjectCallAsFunction(context_, JSValueToObject(context_, factory, nullptr), nullptr, 2, arguments, &exception);
    if (exception || !JSValueIsObject(context_, answer)) {
        reportException(exception, ScriptError::Kind::Uncaught);
        return;
    }
    // The internals object is protected first so it stays alive while its two members are read.
    internals_ = JSValueToObject(context_, answer, nullptr);
    JSValueProtect(context_, internals_);
    emitFunction_ = JSValueToObject(context_, getProperty(context_, internals_, "emit"), nullptr);
    runApplicationFunction_ = JSValueToObject(context_, getProperty(context_, internals_, "runApplication"), nullptr);
    JSValueProtect(context_, emitFunction_);
    JSValueProtect(context_, runApplicationFunction_);
}

// Reports a thrown exception and returns false; the script's result value is discarded either way.
bool Engine::evaluate(const std::string& source, const std::string& sourceURL) {
    JSStringRef script = makeJSString(source);
    JSStringRef url = makeJSString(sourceURL);
    JSValueRef exception = nullptr;
    JSEvaluateScript(context_, script, nullptr, url, 1, &exception);
    JSStringRelease(script);
    JSStringRelease(url);
    if (exception) {
        reportException(exception, ScriptError::Kind::Uncaught);
        return false;
    }
    return true;
}

// An exception thrown by the called function is reported as uncaught and not passed back to the
// caller.
void Engine::callFunction(JSObjectRef function, JSObjectRef thisObject, std::span<const JSValueRef> arguments) {
    JSValueRef exception = nullptr;
    JSObjectCallAsFunction(context_, function, thisObject, arguments.size(), arguments.data(), &exception);
    if (exception) reportException(exception, ScriptError::Kind::Uncaught);
}

// An unknown call id is ignored, so a second settlement for the same call does nothing.
void Engine::settle(std::uint64_t callId, Settlement settlement) {
    auto it = pending_.find(callId);
    if (it == pending_.end()) {
        return;
    }
    // Copied before the erase, which invalidates `it`; removing the entry first also means script
    // code run by the call cannot find it again.
    PendingPromise promise = it->second;
    pending_.erase(it);
    JSValueRef argument;
    if (settlement.resolved) {
        argument = toJS(settlement.value);
    } else {
        // A rejection becomes an Error whose message is empty when none was given, with `code` set
        // to the code or to null, and `nativeError` only when present.
        JSObjectRef error = makeError(settlement.message.value_or(""));
        setProperty(context_, error, "code",
                    settlement.code ? toJS(Value(*settlement.code)) : JSValueMakeNull(context_));
        if (settlement.nativeError) setProperty(context_, error, "nativeError", toJS(Value(*settlement.nativeError)));
        argument = error;
    }
    JSValueRef arguments[] = {argument};
    callFunction(settlement.resolved ? promise.resolve : promise.reject, nullptr, arguments);
    // The functions stay protected until after the call, then are released for good.
    JSValueUnprotect(context_, promise.resolve);
    JSValueUnprotect(context_, promise.reject);
}

void Engine::emit(const std::string& moduleName, const std::string& eventName, const Value& body) {
    // Does nothing when the prelude failed to provide `emit`.
    if (!emitFunction_) return;
    // On the stack, where the collector sees each argument while the next is made.
    JSValueRef arguments[] = {toJS(Value(moduleName)), toJS(Value(eventName)), toJS(body)};
    callFunction(emitFunction_, nullptr, arguments);
}

void Engine::runApplication(const std::string& component, const ValueMap& initialProperties, int rootTag) {
    if (!runApplicationFunction_) return;
    // The second argument is a map such as {"initialProps": {...}, "rootTag": 1} for root tag 1.
    Value parameters(ValueMap{{"initialProps", Value(initialProperties)}, {"rootTag", Value(rootTag)}});
    JSValueRef arguments[] = {toJS(Value(component)), toJS(parameters)};
    callFunction(runApplicationFunction_, nullptr, arguments);
}

// Answers `undefined` for an unknown name or a module whose creation threw. Otherwise it builds a
// new object on every call, holding a read-only, non-enumerable `__moduleName` and one read-only
// method function per binding under the method's script name.
JSValueRef Engine::requireModule(const std::string& name) {
    ModuleHolder* holder = core_.holderForName(name);
    if (holder == nullptr) {
        return JSValueMakeUndefined(context_);
    }
    // Catching here keeps a creation failure from unwinding through the engine's callback frame.
    try {
        core_.instanceOf(*holder);  // first use: the module is created now
    } catch (const std::exception& error) {
        logError("module " + name + " could not be created: " + error.what());
        return JSValueMakeUndefined(context_);
    }
    JSObjectRef object = JSObjectMake(context_, nullptr, nullptr);
    setProperty(context_, object, "__moduleName", toJS(Value(holder->name)),
                kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontEnum);
    for (auto& binding : holder->bindings) {
        const auto& signature = holder->moduleClass->signatures[binding.index];
        setProperty(context_, object, signature.scriptName, JSObjectMake(context_, methodClass_, &binding),
                    kJSPropertyAttributeReadOnly);
    }
    return object;
}

// The argument count must equal the declared script count exactly; a method expecting (name, age)
// called with one argument reports "label: expects 2 arguments (name, age), got 1". Otherwise
// arguments are converted in order and the first failure stops the loop. Methods without a promise
// throw the problem at once; sync ones run here on the JavaScript thread and return their
// converted answer; others are queued as pending work and return `undefined`.
JSValueRef Engine::callMethod(MethodBinding& binding, std::size_t argc, const JSValueRef argv[],
                              JSValueRef* exception) {
    ModuleHolder& holder = *binding.holder;
    const MethodSignature& signature = holder.moduleClass->signatures[binding.index];
    const std::size_t expected = signature.scriptArgumentCount();

    std::string problem;
    // Sized up front so each converted argument lands at its own index.
    std::vector<Value> arguments(expected);
    if (argc != expected) {
        std::string names;
        for (std::size_t i = 0; i < expected; ++i) names += (i ? ", " : "") + signature.arguments[i].name;
        problem = binding.label + ": expects " + std::to_string(expected) +
                  (expected == 1 ? " argument" : " arguments") + (names.empty() ? "" : " (" + names + ")") +
                  ", got " + std::to_string(argc);
    } else {
        for (std::size_t i = 0; i < expected && problem.empty(); ++i) {
            std::string why = convertArgument(*this, signature.arguments[i], argv[i], arguments[i]);
            if (!why.empty()) {
                problem = binding.label + ": argument " + std::to_string(i + 1) + " (" + signature.arguments[i].name +
                          ") " + why;
            }
        }
    }

    if (!signature.isPromise) {
        if (!problem.empty()) {
            *exception = makeError(problem);
            return nullptr;
        }
        if (signature.isSync) {
            // No C++ exception may cross the engine's frames: it becomes the script's error here.
            try {
                MethodCall call(std::move(arguments), PromiseBlocks{});
                Value answer = holder.moduleClass->methods[binding.index].invoke(core_.instanceOf(holder), call);
                return toJS(answer);
            } catch (const std::exception& error) {
                *exception = makeError(binding.label + " failed: " + error.what());
            } catch (...) {
                *exception = makeError(binding.label + " failed");
            }
            return nullptr;
        }
        core_.invokeOnMethodQueue(holder, binding.index, std::move(arguments), PromiseBlocks{}, true);
        return JSValueMakeUndefined(context_);
    }

    JSObjectRef resolve = nullptr;
    JSObjectRef reject = nullptr;
    JSObjectRef promise = JSObjectMakeDeferredPromise(context_, &resolve, &reject, exception);
    // The engine has already set `*exception`, which the script receives.
    if (promise == nullptr) {
        return nullptr;
    }
    // A promise method never throws for bad arguments: it returns a promise already rejected with
    // code E_INVALID_ARGUMENT, and no pending entry or work is added, so nothing needs releasing
    // later.
    if (!problem.empty()) {
        JSObjectRef error = makeError(problem);
        setProperty(context_, error, "code", toJS(Value("E_INVALID_ARGUMENT")));
        JSValueRef errorArgument[] = {error};
        JSObjectCallAsFunction(context_, reject, nullptr, 1, errorArgument, nullptr);
        return promise;
    }
    std::uint64_t callId = nextCallId_++;
    // The functions must outlive this call frame, possibly by a long time while native work runs,
    // so they are protected until `settle` or the destructor.
    JSValueProtect(context_, resolve);
    JSValueProtect(context_, reject);
    pending_.emplace(callId, PendingPromise{resolve, reject});
    // The promise counts as pending work, which is why the queued call below passes false.
    core_.addWork();
    // The blocks hold only a weak reference to the core: once it is gone, settling does nothing
    // and the validity check answers false.
    auto blocks = PromiseBlocks::make(
        binding.label,
        [weak = core_.weak_from_this(), callId](Settlement settlement) {
            if (auto core = weak.lock()) core->deliverSettlement(callId, std::move(settlement));
        },
        [weak = core_.weak_from_this()] {
            auto core = weak.lock();
            return core && core->isValid();
        });
    core_.invokeOnMethodQueue(holder, binding.index, std::move(arguments), std::move(blocks), false);
    return promise;
}

int Engine::setTimer(JSObjectRef callback, std::vector<JSValueRef> arguments, double delayMs, bool repeats) {
    // NaN, infinite and negative delays become 0, so even +Infinity fires at once; the cap is
    // INT32_MAX milliseconds, and fractions are cut, so 2.7 gives 2 ms.
    if (!std::isfinite(delayMs) || delayMs < 0) delayMs = 0;
    delayMs = std::min(delayMs, static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    auto delay = std::chrono::milliseconds(static_cast<std::int64_t>(delayMs));
    int id = nextTimerId_++;
    JSValueProtect(context_, callback);
    for (auto argument : arguments) JSValueProtect(context_, argument);
    timers_.emplace(id, Timer{callback, std::move(arguments), delay, repeats});
    // The timer stays pending work until `clearTimer` removes it.
    core_.addWork();
    scheduleTimer(id, delay);
    return id;
}

void Engine::scheduleTimer(int id, std::chrono::milliseconds delay) {
    auto weak = core_.weak_from_this();
    // A stopped thread drops the timer: the engine ends with the thread, and its timers with it.
    static_cast<void>(core_.host().javaScriptThread()->postDelayed(
        [weak, id] {
            // The hop through `runOnJavaScriptThread` skips the firing once the bridge has ended;
            // it passes false because the timer already counts as work.
            if (auto core = weak.lock()) {
                core->runOnJavaScriptThread([id](Engine& e) { e.fireTimer(id); }, false);
            }
        },
        delay));
}

void Engine::clearTimer(int id) {
    auto it = timers_.find(id);
    // An unknown id returns early, so clearing a timer twice calls `workDone` only once.
    if (it == timers_.end()) return;
    JSValueUnprotect(context_, it->second.callback);
    for (auto argument : it->second.arguments) JSValueUnprotect(context_, argument);
    timers_.erase(it);
    core_.workDone();
}

void Engine::fireTimer(int id) {
    auto it = timers_.find(id);
    // A firing already posted for a timer cleared since finds no entry and does nothing.
    if (it == timers_.end()) return;  // cleared meanwhile
    JSObjectRef callback = it->second.callback;
    // Copied and protected because `clearTimer` below, or the callback itself, may remove the
    // entry and unprotect its values before the call ends.
    std::vector<JSValueRef> arguments = it->second.arguments;
    JSValueProtect(context_, callback);  // the callback may clear its own timer while it runs
    for (auto argument : arguments) JSValueProtect(context_, argument);
    if (it->second.repeats) {
        // A repeating timer is scheduled again before its callback runs, at least 1 ms apart, so
        // an interval of 0 cannot post back-to-back firings.
        scheduleTimer(id, std::max(it->second.interval, std::chrono::milliseconds(1)));
    } else {
        // A one-shot timer is removed, ending its pending work, before its callback runs.
        clearTimer(id);
    }
    callFunction(callback, nullptr, arguments);
    JSValueUnprotect(context_, callback);
    for (auto argument : arguments) JSValueUnprotect(context_, argument);
}

// A null exception is reported as "unknown error"; otherwise line, column, sourceURL and stack are
// copied only when they have the expected type, with numbers cut to int.
void Engine::reportException(JSValueRef exception, ScriptError::Kind kind) {
    ScriptError error;
    error.kind = kind;
    if (exception == nullptr) {
        error.message = "unknown error";
    } else {
        error.message = stringOf(exception);
        if (JSValueIsObject(context_, exception)) {
            JSObjectRef object = JSValueToObject(context_, exception, nullptr);
            JSValueRef line = getProperty(context_, object, "line");
            JSValueRef column = getProperty(context_, object, "column");
            JSValueRef url = getProperty(context_, object, "sourceURL");
            JSValueRef stack = getProperty(context_, object, "stack");
            if (JSValueIsNumber(context_, line)) error.line = static_cast<int>(JSValueToNumber(context_, line, nullptr));
            if (JSValueIsNumber(context_, column)) {
                error.column = static_cast<int>(JSValueToNumber(context_, column, nullptr));
            }
            if (JSValueIsString(context_, url)) error.sourceURL = stringOf(url);
            if (JSValueIsString(context_, stack)) error.stack = stringOf(stack);
        }
    }
    core_.reportScriptError(error);
}

JSObjectRef Engine::makeError(const std::string& message) {
    JSValueRef arguments[] = {toJS(Value(message))};
    // Any exception from making the error object is discarded.
    return JSObjectMakeError(context_, 1, arguments, nullptr);
}

std::string Engine::stringOf(JSValueRef value) {
    JSStringRef text = JSValueToStringCopy(context_, value, nullptr);
    // When the value cannot be turned into text, this fixed message stands in for it.
    if (text == nullptr) return "(a value without a text form)";
    std::string answer = fromJSString(text);
    JSStringRelease(text);
    return answer;
}

// Null, boolean, number, string and list are tested in turn; any other value is built as a plain
// object from its map.
JSValueRef Engine::toJS(const Value& value) {
    if (value.isNull()) return JSValueMakeNull(context_);
    if (value.isBool()) return JSValueMakeBoolean(context_, value.asBool());
    if (value.isNumber()) return JSValueMakeNumber(context_, value.asNumber());
    if (value.isString()) {
        JSStringRef text = makeJSString(value.asString());
        JSValueRef answer = JSValueMakeString(context_, text);
        JSStringRelease(text);
        return answer;
    }
    if (value.isList()) {
        // The collector scans the stack, not the heap: each item goes into the array as soon as it is
        // made, since one kept in a vector meanwhile could be collected by the next item's allocation.
        JSObjectRef array = JSObjectMakeArray(context_, 0, nullptr, nullptr);
        unsigned index = 0;
        for (const auto& item : value.asList()) JSObjectSetPropertyAtIndex(context_, array, index++, toJS(item), nullptr);
        return array;
    }
    JSObjectRef object = JSObjectMake(context_, nullptr, nullptr);
    for (const auto& [key, item] : value.asMap()) setProperty(context_, object, key, toJS(item));
    return object;
}

// Undefined and null both become a null `Value`; symbols, bigints and functions fail with a reason
// in `why`. Each object or array level adds one to `depth`, so a cycle such as `a.self = a` fails
// at 64 levels instead of recursing forever. A nested failure stops the conversion and its reason
// comes from the innermost item, e.g. {a: [1, Symbol()]} gives "holds a symbol, ...".
bool Engine::fromJS(JSValueRef value, Value& out, std::string& why, int depth) {
    constexpr int kMaxDepth = 64;
    switch (JSValueGetType(context_, value)) {
        case kJSTypeUndefined:
        case kJSTypeNull: out = Value(); return true;
        case kJSTypeBoolean: out = Value(JSValueToBoolean(context_, value)); return true;
        case kJSTypeNumber: out = Value(JSValueToNumber(context_, value, nullptr)); return true;
        case kJSTypeString: out = Value(stringOf(value)); return true;
        case kJSTypeSymbol:
        case kJSTypeBigInt: why = std::string("holds ") + kindOfValue(context_, value) + ", which cannot cross to native code"; return false;
        case kJSTypeObject: break;
    }
    if (depth >= kMaxDepth) {
        why = "is nested deeper than " + std::to_string(kMaxDepth) + " levels (or holds a cycle)";
        return false;
    }
    JSObjectRef object = JSValueToObject(context_, value, nullptr);
    if (JSObjectIsFunction(context_, object)) {
        why = "holds a function, which cannot cross to native code";
        return false;
    }
    if (JSValueIsArray(context_, value)) {
        // The length is read from the "length" property; holes read as `undefined` and so become
        // null items, keeping positions.
        auto length = static_cast<std::size_t>(JSValueToNumber(context_, getProperty(context_, object, "length"), nullptr));
        ValueList list;
        list.reserve(length);
        for (std::size_t i = 0; i < length; ++i) {
            Value item;
            if (!fromJS(JSObjectGetPropertyAtIndex(context_, object, static_cast<unsigned>(i), nullptr), item, why,
                        depth + 1)) {
                return false;
            }
            list.push_back(std::move(item));
        }
        out = Value(std::move(list));
        return true;
    }
    ValueMap map;
    // Only the object's enumerable property names are visited.
    JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context_, object);
    std::size_t count = JSPropertyNameArrayGetCount(names);
    bool ok = true;
    for (std::size_t i = 0; i < count && ok; ++i) {
        JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, i);
        JSValueRef member = JSObjectGetProperty(context_, object, name, nullptr);
        if (JSValueIsUndefined(context_, member)) continue;  // as JSON leaves them out
        Value item;
        ok = fromJS(member, item, why, depth + 1);
        if (ok) map.emplace(fromJSString(name), std::move(item));
    }
    JSPropertyNameArrayRelease(names);
    // The name array is released before any return, and `out` is assigned only on success.
    if (!ok) return false;
    out = Value(std::move(map));
    return true;
}

}  // namespace runtime::detail
