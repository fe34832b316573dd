#pragma once
// The runtime's native-module contract: what a class gives the runtime so that the script can reach
// it as NativeModules.<name>. How to write one:
//
//   class Greeter : public runtime::BridgeModule {
//   public:
//       // Class-level answers.
//       static constexpr std::string_view runtimeClassName = "Greeter";
//       static std::string moduleName() { return ""; }           // empty: named after the class
//       static bool requiresMainQueueSetup() { return false; }   // optional answer
//       static constexpr bool hasOwnInitializer = false;         // optional, see below
//
//       // One constant record per exported method, found through the export prefix.
//       static const runtime::MethodRecord* trn_export_greet() {
//           static constexpr runtime::MethodRecord record{
//               "", "greet:(NSString *)name withResolver:(TRNPromiseResolveBlock)resolve "
//                   "withRejecter:(TRNPromiseRejectBlock)reject", false};
//           return &record;
//       }
//       static std::vector<runtime::ExportedMethod> exportedMethods() {
//           return {runtime::exportMethod(*trn_export_greet(), &Greeter::greet)};
//       }
//
//       // The method itself: arguments in the declared order and types.
//       void greet(std::optional<std::string> name, runtime::PromiseResolveBlock resolve,
//                  runtime::PromiseRejectBlock reject);
//   };
//
// and, in a registration unit of its own (linked whole, see module_registry.hpp):
//
//   namespace { const runtime::RegisterModule<Greeter> registration; }
//
// The script then calls `await NativeModules.Greeter.greet("Ada")`.
//
// C++ parameter types for the declared types: NSString * → std::optional<std::string> (absent for the
// script's null/undefined) or std::string (empty for null/undefined); numbers → double (or float, int,
// std::int64_t); BOOL → bool; NSArray * → ValueList; NSDictionary * → ValueMap; id → Value; the two
// blocks → PromiseResolveBlock and PromiseRejectBlock. Registration refuses a class whose method does
// not take what its declaration says.
//
// Threads: the runtime calls every exported method on the module's method queue (its own serial
// queue, never the main thread), one call at a time; a synchronous method (isSync) runs on the
// JavaScript thread and its answer is returned to the script directly. The runtime creates the module
// when the script first uses it, except when it answers requiresMainQueueSetup() true, or gives no
// answer but declares hasOwnInitializer: then it is created on the main queue while the runtime starts.
// The runtime owns the instance for its lifetime.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/dispatch/task_runner.hpp"
#include "platform/runtime/method_declaration.hpp"
#include "platform/runtime/promise.hpp"
#include "platform/runtime/value.hpp"

namespace runtime {

namespace detail {
class BridgeCore;
}

class BridgeModule {
public:
    BridgeModule() = default;
    virtual ~BridgeModule() = default;
    BridgeModule(const BridgeModule&) = delete;
    BridgeModule& operator=(const BridgeModule&) = delete;

    // The queue on which the runtime calls this module's exported methods.
    const dispatch::TaskRunnerRef& methodQueue() const { return methodQueue_; }
    // The name under which the script sees the module.
    const std::string& name() const { return name_; }

protected:
    // The runtime this module belongs to; empty before the runtime attached it or after it ended.
    std::shared_ptr<detail::BridgeCore> bridge() const { return bridge_.lock(); }

private:
    friend class detail::BridgeCore;
    std::weak_ptr<detail::BridgeCore> bridge_;
    dispatch::TaskRunnerRef methodQueue_;
    std::string name_;
};

// The arguments of one call, converted by the declared types, and its promise blocks.
class MethodCall {
public:
    MethodCall(std::vector<Value> arguments, PromiseBlocks blocks)
        : arguments_(std::move(arguments)), blocks_(std::move(blocks)) {}

    const Value& argument(std::size_t index) const { return arguments_.at(index); }
    Value takeArgument(std::size_t index) { return std::move(arguments_.at(index)); }
    PromiseResolveBlock takeResolve() { return std::move(blocks_.resolve); }
    PromiseRejectBlock takeReject() { return std::move(blocks_.reject); }

private:
    std::vector<Value> arguments_;
    PromiseBlocks blocks_;
};

// One exported method: its record and how to call it on an instance. The answer is used only for
// synchronous methods.
struct ExportedMethod {
    MethodRecord record;
    std::vector<ArgumentKind> parameterKinds;  // of the C++ function, checked against the declaration
    std::function<Value(BridgeModule&, MethodCall&)> invoke;
};

namespace detail {

template <typename T>
constexpr ArgumentKind parameterKind() {
    if constexpr (std::is_same_v<T, std::optional<std::string>> || std::is_same_v<T, std::string>) {
        return ArgumentKind::Text;
    } else if constexpr (std::is_same_v<T, bool>) {
        return ArgumentKind::Boolean;
    } else if constexpr (std::is_arithmetic_v<T>) {
        return ArgumentKind::Number;
    } else if constexpr (std::is_same_v<T, ValueList>) {
        return ArgumentKind::List;
    } else if constexpr (std::is_same_v<T, ValueMap>) {
        return ArgumentKind::Map;
    } else if constexpr (std::is_same_v<T, Value>) {
        return ArgumentKind::Any;
    } else if constexpr (std::is_same_v<T, PromiseResolveBlock>) {
        return ArgumentKind::Resolve;
    } else if constexpr (std::is_same_v<T, PromiseRejectBlock>) {
        return ArgumentKind::Reject;
    } else {
        static_assert(sizeof(T) == 0, "unsupported parameter type of an exported method");
    }
}

template <typename T>
T argumentAs(MethodCall& call, std::size_t index) {
    if constexpr (std::is_same_v<T, PromiseResolveBlock>) {
        return call.takeResolve();
    } else if constexpr (std::is_same_v<T, PromiseRejectBlock>) {
        return call.takeReject();
    } else {
        Value value = call.takeArgument(index);
        if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            return value.isString() ? std::optional<std::string>(std::move(value.asString())) : std::nullopt;
        } else if constexpr (std::is_same_v<T, std::string>) {
            return value.isString() ? std::move(value.asString()) : std::string();
        } else if constexpr (std::is_same_v<T, bool>) {
            return value.isBool() && value.asBool();
        } else if constexpr (std::is_arithmetic_v<T>) {
            return value.isNumber() ? static_cast<T>(value.asNumber()) : T{};
        } else if constexpr (std::is_same_v<T, ValueList>) {
            return value.isList() ? std::move(value.asList()) : ValueList{};
        } else if constexpr (std::is_same_v<T, ValueMap>) {
            return value.isMap() ? std::move(value.asMap()) : ValueMap{};
        } else {
            return value;
        }
    }
}

template <typename C, typename Method, typename... A, std::size_t... I>
Value invokeWith(C& self, Method method, MethodCall& call, std::index_sequence<I...>) {
    using R = std::invoke_result_t<Method, C&, A...>;
    if constexpr (std::is_void_v<R>) {
        (self.*method)(argumentAs<std::decay_t<A>>(call, I)...);
        return Value();
    } else {
        return Value((self.*method)(argumentAs<std::decay_t<A>>(call, I)...));
    }
}

}  // namespace detail

// Binds a record to a member function of the module class (or of one of its bases).
template <typename C, typename R, typename... A>
    requires std::derived_from<C, BridgeModule>
ExportedMethod exportMethod(const MethodRecord& record, R (C::*method)(A...)) {
    return ExportedMethod{
        record,
        {detail::parameterKind<std::decay_t<A>>()...},
        [method](BridgeModule& module, MethodCall& call) {
            return detail::invokeWith<C, decltype(method), A...>(static_cast<C&>(module), method, call,
                                                                  std::index_sequence_for<A...>{});
        }};
}

}  // namespace runtime
