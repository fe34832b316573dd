/*
 * Bridges the main screen's captured flag to the script. Both start()'s immediate report and each
 * later notification go through send(), which reads the flag and builds the event.
 * sendEventWithEventName() then drops the event unless the emitter hooks have set the listening
 * flag.
 */
#include "modules/screencapture/screen_capture_detect.hpp"

#include "platform/runtime/module_registry.hpp"
#include "platform/uikit/notification_center.hpp"
#include "platform/uikit/screen.hpp"

namespace tarn {

const runtime::MethodRecord* ScreenCaptureDetect::trn_export_start() {
    static constexpr runtime::MethodRecord record{"", "start", false};
    return &record;
}

const runtime::MethodRecord* ScreenCaptureDetect::trn_export_stop() {
    static constexpr runtime::MethodRecord record{"", "stop", false};
    return &record;
}

// Pairs each static record with its member function, so the script sees exactly these two methods.
std::vector<runtime::ExportedMethod> ScreenCaptureDetect::exportedMethods() {
    return {runtime::exportMethod(*trn_export_start(), &ScreenCaptureDetect::start),
            runtime::exportMethod(*trn_export_stop(), &ScreenCaptureDetect::stop)};
}

ScreenCaptureDetect::ScreenCaptureDetect() { setIsListening(false); }

ScreenCaptureDetect::~ScreenCaptureDetect() { uikit::NSNotificationCenter::defaultCenter().removeObserver(this); }

void ScreenCaptureDetect::sendEventWithEventName(std::string_view eventName, runtime::Value body) {
    if (isListening()) {
        sendEventWithName(eventName, std::move(body));
    }
}

void ScreenCaptureDetect::send() {
    const bool captured = uikit::UIScreen::mainScreen().isCaptured();
    sendEventWithEventName(kEventName, runtime::ValueMap{{"isCaptured", captured}});
}

void ScreenCaptureDetect::start() {
    uikit::NSNotificationCenter::defaultCenter().addObserver(
        this, [this](const uikit::NSNotification&) { send(); },
        std::string(uikit::UIScreenCapturedDidChangeNotification));
    // Reports the current state at once, because the notification is posted only on later changes.
    send();
}

void ScreenCaptureDetect::stop() { uikit::NSNotificationCenter::defaultCenter().removeObserver(this); }

void ScreenCaptureDetect::startObserving() { setIsListening(true); }

void ScreenCaptureDetect::stopObserving() { setIsListening(false); }

// Built from the same constant that send() emits, so the declared and sent names cannot drift
// apart.
std::vector<std::string> ScreenCaptureDetect::supportedEvents() const { return {std::string(kEventName)}; }

// Passes the registry's status through, so a failed registration reaches the caller.
foundation::Status registerScreenCaptureDetect() {
    return runtime::registerModuleClass(runtime::moduleClassOf<ScreenCaptureDetect>());
}

}  // namespace tarn
