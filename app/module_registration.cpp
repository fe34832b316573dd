// The registration unit of every script-facing native class of the program, run by static
// initialisers before main. One unit, so that the order below is the order of registration:
//   1. ReactNativeBridgeSnapshotSafeViewManager (the snapshot-safe view)
//   2. ScreenCaptureDetect
//   3. CountdownTimerWidgetModule
// then the splash-screen library's own module. Linked whole (an object library), or the linker would
// drop it.
#include "platform/runtime/module_registry.hpp"
#include "platform/services/splash_module.hpp"

namespace {

// FIXME: 1. register ReactNativeBridgeSnapshotSafeViewManager here, first, once the snapshot-safe
// view lands in modules/snapshotsafe/.
// FIXME: 2. register ScreenCaptureDetect here, second, once it lands in modules/screencapture/.
// FIXME: 3. register CountdownTimerWidgetModule here, third, once it lands in liveactivity/module/.

const runtime::RegisterModule<services::SplashModule> splashModule;

}  // namespace
