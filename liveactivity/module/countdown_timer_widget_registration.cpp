/*
 * Registers the module class with the runtime's registry once per process, and passes a refusal
 * with the class name to the runtime's reporting call.
 */
#include "liveactivity/module/countdown_timer_widget_registration.hpp"

#include <string>

#include "liveactivity/module/countdown_timer_widget_module.hpp"
#include "platform/runtime/module_registry.hpp"

namespace tarn {

bool registerCountdownTimerWidgetModule() {
    // A function-local static is initialised only once, even with concurrent callers, so every
    // later call returns the first outcome without trying to register again.
    static const bool registered = [] {
        auto status = runtime::registerModuleClass(runtime::moduleClassOf<CountdownTimerWidgetModule>());
        if (!status) {
            runtime::reportRefusedRegistration(std::string(CountdownTimerWidgetModule::runtimeClassName),
                                               status.error());
        }
        return static_cast<bool>(status);
    }();
    return registered;
}

}  // namespace tarn
