#pragma once
// The example module of the runtime's module-author API: one promise method, one plain method and one
// event. Registered from greeter_registration.cpp, a unit nothing else references.

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/event_emitter.hpp"

namespace tarn::testing {

class Greeter : public runtime::EventEmitter {
public:
    static constexpr std::string_view runtimeClassName = "TRNGreeter";  // the script sees "Greeter"
    static std::string moduleName() { return ""; }

    static const runtime::MethodRecord* trn_export_greet() {
        static constexpr runtime::MethodRecord record{
            "", "greet:(NSString *)name withResolver:(TRNPromiseResolveBlock)resolve "
                "withRejecter:(TRNPromiseRejectBlock)reject",
            false};
        return &record;
    }
    static const runtime::MethodRecord* trn_export_wave() {
        static constexpr runtime::MethodRecord record{"", "wave", false};
        return &record;
    }
    static std::vector<runtime::ExportedMethod> exportedMethods() {
        return {runtime::exportMethod(*trn_export_greet(), &Greeter::greet),
                runtime::exportMethod(*trn_export_wave(), &Greeter::wave)};
    }

    std::vector<std::string> supportedEvents() const override { return {"Waved"}; }
    void startObserving() override { observing = true; }
    void stopObserving() override { observing = false; }

    // A null name is a stranger; an empty one is refused.
    void greet(std::optional<std::string> name, runtime::PromiseResolveBlock resolve,
               runtime::PromiseRejectBlock reject) {
        if (name && name->empty()) {
            reject("E_NO_NAME", "a name cannot be empty", std::nullopt);
            return;
        }
        resolve("Hello, " + name.value_or("stranger") + "!");
    }
    void wave() { sendEventWithName("Waved", runtime::ValueMap{{"hand", "right"}}); }

    std::atomic<bool> observing{false};
};

}  // namespace tarn::testing
