#pragma once
// ReactNativeBridgeSnapshotSafeViewManager: offers the snapshot-safe view to the script as the
// component "ReactNativeBridgeSnapshotSafeView". The runtime names the module after its runtime class
// name without the runtime's prefix and the component after that without "Manager"; it creates the
// manager on the main queue while it starts and calls view() on the main thread, once per use of the
// component. No view properties, events or methods are exported.

#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/core/result.hpp"
#include "platform/runtime/view_manager.hpp"

namespace tarn {

class ReactNativeBridgeSnapshotSafeViewManager : public runtime::ViewManager {
public:
    static constexpr std::string_view runtimeClassName = "TRNReactNativeBridgeSnapshotSafeViewManager";
    static std::string moduleName() { return ""; }
    static bool requiresMainQueueSetup() { return true; }

    // A new ReactNativeBridgeSnapshotSafeView.
    std::shared_ptr<uikit::UIView> view() override;
};

// Appends the manager to the runtime's module classes (the app's registration unit calls it first).
foundation::Status registerSnapshotSafeViewManager();

}  // namespace tarn
