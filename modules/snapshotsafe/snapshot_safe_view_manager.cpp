/*
 * Hands out a capture-protected view for each use of the component and registers the manager.
 */
#include "modules/snapshotsafe/snapshot_safe_view_manager.hpp"

#include "modules/snapshotsafe/snapshot_safe_view.hpp"
#include "platform/runtime/module_registry.hpp"

namespace tarn {

// Each call returns a new view that the manager does not keep.
std::shared_ptr<uikit::UIView> ReactNativeBridgeSnapshotSafeViewManager::view() {
    return std::make_shared<ReactNativeBridgeSnapshotSafeView>();
}

foundation::Status registerSnapshotSafeViewManager() {
    return runtime::registerModuleClass(runtime::moduleClassOf<ReactNativeBridgeSnapshotSafeViewManager>());
}

}  // namespace tarn
