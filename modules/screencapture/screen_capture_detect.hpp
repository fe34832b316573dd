#pragma once
// ScreenCaptureDetect: tells the script whenever the main screen starts or stops being captured
// (recorded, mirrored or otherwise sent to another display), with the event "ScreenRecordingChanged"
// and the body {isCaptured}. The script calls start() to begin watching and stop() to end it.
//
// Two independent states decide whether an event reaches the script:
// - listening (`isListening`): the script has at least one listener; follows the event-emitter
//   base's first-listener and last-listener hooks;
// - watching: between start() and stop(), the module is registered with the default notification
//   centre for UIScreenCapturedDidChangeNotification. Every start() adds one more registration (two
//   starts report each change twice); one stop() removes them all.
// start() also reports the current state at once. Reports made while nobody listens are dropped.
//
// Threads: start, stop and the listener hooks run on the module's method queue; the first report of
// start() runs there too, every later one on the main thread, where the screen posts its change.
// `isListening` is atomic and no lock is taken; a report made while a listener comes or goes may go
// either way.

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/core/result.hpp"
#include "platform/runtime/event_emitter.hpp"

namespace tarn {

class ScreenCaptureDetect : public runtime::EventEmitter {
public:
    static constexpr std::string_view runtimeClassName = "ScreenCaptureDetect";
    static constexpr std::string_view kEventName = "ScreenRecordingChanged";
    // Empty: the script addresses the module by its runtime class name.
    static std::string moduleName() { return ""; }
    // No main-queue answer, but an initialiser of its own: created on the main queue at start.
    static constexpr bool hasOwnInitializer = true;

    static const runtime::MethodRecord* trn_export_start();
    static const runtime::MethodRecord* trn_export_stop();
    static std::vector<runtime::ExportedMethod> exportedMethods();

    ScreenCaptureDetect();
    // Removes every registration with the notification centre, so nothing calls a module that is gone.
    ~ScreenCaptureDetect() override;

    bool isListening() const { return isListening_.load(std::memory_order_acquire); }
    void setIsListening(bool listening) { isListening_.store(listening, std::memory_order_release); }

    // Hands the event to the base's sender while the script listens; drops it otherwise.
    void sendEventWithEventName(std::string_view eventName, runtime::Value body);
    // Makes the event from the screen's current captured flag and sends it.
    void send();

    // Script-facing.
    void start();
    void stop();

    // The event-emitter base's hooks and answer.
    void startObserving() override;
    void stopObserving() override;
    std::vector<std::string> supportedEvents() const override;

private:
    std::atomic<bool> isListening_{false};
};

// Appends ScreenCaptureDetect to the runtime's module classes (the app's registration unit calls it,
// in the app's order).
foundation::Status registerScreenCaptureDetect();

}  // namespace tarn
