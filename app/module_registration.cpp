// The registration unit of every script-facing native class of the program, run by static
// initialisers before main. One unit, so that the order below is the order of registration:
//   1. ReactNativeBridgeSnapshotSafeViewManager (the snapshot-safe view)
//   2. ScreenCaptureDetect
//   3. CountdownTimerWidgetModule
// then the splash-screen library's own module. Linked whole (an object library), or the linker would
// drop it.
#include "liveactivity/module/countdown_timer_widget_registration.hpp"
#include "modules/screencapture/screen_capture_detect.hpp"
#include "modules/snapshotsafe/snapshot_safe_view_manager.hpp"
#include "platform/runtime/module_registry.hpp"
#include "platform/services/splash_module.hpp"

namespace {

bool reportIfRefused(const char* className, const foundation::Status& status) {
    if (!status.ok()) {
        runtime::reportRefusedRegistration(className, status.error());
    }
    return status.ok();
}

// A refused class is reported and the program goes on without it.
[[maybe_unused]] const bool scriptFacingClassesRegistered = [] {
    bool registered = reportIfRefused("ReactNativeBridgeSnapshotSafeViewManager",
                                      tarn::registerSnapshotSafeViewManager());
    registered = reportIfRefused("ScreenCaptureDetect", tarn::registerScreenCaptureDetect()) && registered;
    // Reports a refusal itself.
    return tarn::registerCountdownTimerWidgetModule() && registered;
}();

const runtime::RegisterModule<services::SplashModule> splashModule;

}  // namespace
