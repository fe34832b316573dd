/*
 * Implements the shared emitter behaviour for event modules. sendEventWithName filters by
 * supported name and listener count, then passes the event to the bridge core's sendEvent.
 * addListener and removeListeners keep an atomic count that triggers startObserving and
 * stopObserving on its zero transitions. listenerMethods exports that pair for the script's
 * NativeEventEmitter.
 */
#include "platform/runtime/event_emitter.hpp"

#include <algorithm>
#include <cmath>

#include "platform/runtime/detail/bridge_core.hpp"
#include "platform/runtime/log.hpp"

namespace runtime {
namespace {

std::string listOf(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        if (!text.empty()) text += ", ";
        text += "`" + name + "`";
    }
    return text;
}

}  // namespace

void EventEmitter::sendEventWithName(std::string_view eventName, Value body) {
    auto supported = supportedEvents();
    if (std::find(supported.begin(), supported.end(), eventName) == supported.end()) {
        logError("`" + std::string(eventName) + "` is not a supported event type for " + name() +
                 ". Supported events are: " + listOf(supported));
        return;
    }
    if (listenerCount() == 0) {
        logWarning("Sending `" + std::string(eventName) + "` with no listeners registered.");
        return;
    }
    // With no bridge, the event is dropped without any log entry.
    if (auto core = bridge()) {
        core->sendEvent(name(), std::string(eventName), std::move(body));
    }
}

void EventEmitter::addListener(std::optional<std::string> eventName) {
    auto supported = supportedEvents();
    std::string event = eventName.value_or("");
    // An absent name becomes "". An unsupported name is only logged: the listener is still
    // counted.
    if (std::find(supported.begin(), supported.end(), event) == supported.end()) {
        logError("`" + event + "` is not a supported event type for " + name() +
                 ". Supported events are: " + listOf(supported));
    }
    // fetch_add answers the previous value, so only the 0→1 step starts observing.
    if (listenerCount_.fetch_add(1, std::memory_order_acq_rel) == 0) {
        startObserving();
    }
}

void EventEmitter::removeListeners(double count) {
    // This comparison also rejects NaN, since NaN > 0 is false.
    if (!(count > 0)) {
        return;
    }
    int current = listenerCount_.load(std::memory_order_acquire);
    // The count is floored and clamped: 2.7 with 1 current listener removes 1, leaving 0 and
    // stopping observation.
    int removed = static_cast<int>(std::min<double>(std::floor(count), current));
    if (removed <= 0) {
        return;
    }
    listenerCount_.store(current - removed, std::memory_order_release);
    if (current - removed == 0) {
        stopObserving();
    }
}

std::vector<ExportedMethod> EventEmitter::listenerMethods() {
    static constexpr MethodRecord addListenerRecord{"", "addListener:(NSString *)eventName", false};
    static constexpr MethodRecord removeListenersRecord{"", "removeListeners:(double)count", false};
    return {exportMethod(addListenerRecord, &EventEmitter::addListener),
            exportMethod(removeListenersRecord, &EventEmitter::removeListeners)};
}

}  // namespace runtime
