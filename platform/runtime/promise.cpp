/*
 * Implements the promise blocks. Both blocks of a pair share one PromiseState; its atomic flag
 * lets only the first call deliver, and its destructor, run when the last block is released,
 * rejects a promise left unsettled.
 */
#include "platform/runtime/promise.hpp"

#include <atomic>

#include "platform/runtime/log.hpp"

namespace runtime {
namespace detail {

struct PromiseState {
    std::string label;
    std::function<void(Settlement)> deliver;
    std::function<bool()> canSettle;
    std::atomic<bool> settled{false};

    void settle(Settlement settlement, const char* block) {
        // exchange makes the test and the marking one step, so two threads calling at once still
        // deliver exactly once.
        if (settled.exchange(true, std::memory_order_acq_rel)) {
            logFault(label + ": the " + block + " block was called after the promise was already settled; ignored");
            return;
        }
        deliver(std::move(settlement));
    }

    ~PromiseState() {
        if (settled.load(std::memory_order_acquire) || !deliver) {
            return;
        }
        // At exit the bridge drops the calls it has not run, and whatever still holds blocks lets go
        // of them as its queue stops: nobody waits for those promises any more.
        if (canSettle && !canSettle()) {
            logDebug(label + ": the promise blocks were released unsettled after the bridge had ended");
            return;
        }
        logFault(label + ": the promise blocks were released without settling the promise; rejecting it");
        Settlement dropped;
        dropped.resolved = false;
        dropped.code = "E_PROMISE_DROPPED";
        dropped.message = label + ": the native module released the promise without settling it";
        deliver(std::move(dropped));
    }
};

}  // namespace detail

void PromiseResolveBlock::operator()(Value value) const {
    if (!state_) {
        logFault("a resolve block that holds no promise was called");
        return;
    }
    Settlement settlement;
    settlement.value = std::move(value);
    state_->settle(std::move(settlement), "resolve");
}

void PromiseRejectBlock::operator()(std::optional<std::string> code, std::optional<std::string> message,
                                    std::optional<foundation::Error> error) const {
    if (!state_) {
        logFault("a reject block that holds no promise was called");
        return;
    }
    Settlement settlement;
    settlement.resolved = false;
    settlement.code = std::move(code);
    settlement.message = std::move(message);
    if (error) {
        // Only the error's message is kept; with no error, nativeError stays absent, and code and
        // message stay absent when not given.
        settlement.nativeError = std::move(error->message);
    }
    state_->settle(std::move(settlement), "reject");
}

PromiseBlocks PromiseBlocks::make(std::string label, std::function<void(Settlement)> deliver,
                                  std::function<bool()> canSettle) {
    // A pair gets state only here; default-constructed blocks hold none and log a fault when
    // called.
    auto state = std::make_shared<detail::PromiseState>();
    state->label = std::move(label);
    state->deliver = std::move(deliver);
    state->canSettle = std::move(canSettle);
    return PromiseBlocks{PromiseResolveBlock(state), PromiseRejectBlock(state)};
}

}  // namespace runtime
