#pragma once
// The runtime's promise blocks, TRNPromiseResolveBlock and TRNPromiseRejectBlock: the last two
// arguments of a promise method. The runtime makes a pair per call; the method keeps them as long as
// it needs (they are move-only) and calls exactly one of them once, from any thread. The runtime then
// settles the script's promise on the JavaScript thread. A second call of either block of a pair is
// ignored and logged as a fault. A pair dropped without either being called rejects the promise with
// code "E_PROMISE_DROPPED" and logs a fault, so the script never waits forever; once the bridge has
// ended there is no script left to wait, and such a pair is only logged at debug level.
//
// A reject reaches the script as an Error whose `code` and `message` are the code and message given
// (null when absent) and whose `nativeError` is the error's description when an error was given.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/core/result.hpp"
#include "platform/runtime/value.hpp"

namespace runtime {

// How one promise ends: resolved with a value, or rejected with code, message and error.
struct Settlement {
    bool resolved = true;
    Value value;
    std::optional<std::string> code;
    std::optional<std::string> message;
    std::optional<std::string> nativeError;  // the error's description, when an error was given
};

namespace detail {
struct PromiseState;
}

class PromiseResolveBlock {
public:
    PromiseResolveBlock() = default;
    PromiseResolveBlock(PromiseResolveBlock&&) noexcept = default;
    PromiseResolveBlock& operator=(PromiseResolveBlock&&) noexcept = default;

    void operator()(Value value = {}) const;
    explicit operator bool() const { return state_ != nullptr; }

private:
    friend struct PromiseBlocks;
    explicit PromiseResolveBlock(std::shared_ptr<detail::PromiseState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::PromiseState> state_;
};

class PromiseRejectBlock {
public:
    PromiseRejectBlock() = default;
    PromiseRejectBlock(PromiseRejectBlock&&) noexcept = default;
    PromiseRejectBlock& operator=(PromiseRejectBlock&&) noexcept = default;

    void operator()(std::optional<std::string> code, std::optional<std::string> message,
                    std::optional<foundation::Error> error = std::nullopt) const;
    explicit operator bool() const { return state_ != nullptr; }

private:
    friend struct PromiseBlocks;
    explicit PromiseRejectBlock(std::shared_ptr<detail::PromiseState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::PromiseState> state_;
};

// A resolve/reject pair sharing one promise. `deliver` receives the one settlement, on the thread that
// called the block (the bridge hops to the JavaScript thread in it). `label` names the method in
// fault messages ("Module.method"). `canSettle`, when given, answers whether anybody can still
// receive a settlement (false once the bridge has ended); it is asked when a pair is dropped unsettled.
// Tests of a module can make pairs of their own with this.
struct PromiseBlocks {
    PromiseResolveBlock resolve;
    PromiseRejectBlock reject;

    static PromiseBlocks make(std::string label, std::function<void(Settlement)> deliver,
                              std::function<bool()> canSettle = {});
};

}  // namespace runtime
