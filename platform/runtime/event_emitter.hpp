#pragma once
// The runtime's event-emitter base: a module that sends named events to the script's listeners.
// The script listens with `new NativeEventEmitter(NativeModules.X).addListener(name, handler)`; that
// calls the module's exported addListener(eventName) and, when the subscription is removed,
// removeListeners(count). The base keeps one listener count per module (never below zero) and calls
// startObserving() when it goes from 0 to 1 and stopObserving() when it returns to 0, all on the
// module's method queue.
//
//   class Ticker : public runtime::EventEmitter {
//   public:
//       static constexpr std::string_view runtimeClassName = "Ticker";
//       static std::string moduleName() { return ""; }
//       std::vector<std::string> supportedEvents() const override { return {"Tick"}; }
//       void startObserving() override { ... }   // the first listener came
//       void stopObserving() override { ... }    // the last listener went
//       void tick() { sendEventWithName("Tick", runtime::ValueMap{{"count", 1}}); }
//   };
//
// sendEventWithName may be called from any thread; the runtime delivers the event on the JavaScript
// thread, in the order sent from one thread. An event sent while no listener is registered is dropped
// with a warning in the log; an event whose name is not among supportedEvents() is dropped with an
// error in the log. Nothing is queued for later.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/bridge_module.hpp"

namespace runtime {

class EventEmitter : public BridgeModule {
public:
    // The names of the events the module may send (called from any thread).
    virtual std::vector<std::string> supportedEvents() const = 0;
    virtual void startObserving() {}
    virtual void stopObserving() {}

    void sendEventWithName(std::string_view eventName, Value body = {});
    int listenerCount() const { return listenerCount_.load(std::memory_order_acquire); }

    // The exported listener bookkeeping (the script's emitter calls these).
    void addListener(std::optional<std::string> eventName);
    void removeListeners(double count);
    static std::vector<ExportedMethod> listenerMethods();

private:
    std::atomic<int> listenerCount_{0};
};

}  // namespace runtime
