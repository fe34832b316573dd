#pragma once
// The runtime's view-manager base: a module that makes the native view of one script component. The
// component's name is the manager's runtime class name without the runtime's class-name prefix and
// without its trailing "Manager" ("TRNMapViewManager" serves "MapView"). The runtime calls view() on
// the main thread, once per use of the component, and owns the views it gets; it adds the script's
// child components with addSubview and takes a removed component out of the tree.
//
//   class TRNBadgeViewManager : public runtime::ViewManager {
//   public:
//       static constexpr std::string_view runtimeClassName = "TRNBadgeViewManager";
//       static std::string moduleName() { return ""; }
//       static bool requiresMainQueueSetup() { return true; }
//       std::shared_ptr<uikit::UIView> view() override { return std::make_shared<BadgeView>(); }
//   };
//
// The script: `const tag = UIManager.createView('BadgeView'); UIManager.addChild(rootTag, tag);`

#include <memory>

#include "platform/runtime/bridge_module.hpp"
#include "platform/uikit/view.hpp"

namespace runtime {

class ViewManager : public BridgeModule {
public:
    // A new view of the component (main thread).
    virtual std::shared_ptr<uikit::UIView> view() = 0;
};

}  // namespace runtime
