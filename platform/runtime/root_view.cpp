/*
 * Builds a root view under a new root tag, registers it in the bridge's view registry, then asks
 * the bridge to run the named component there.
 */
#include "platform/runtime/root_view.hpp"

namespace runtime {

RootView::RootView(std::string moduleName, ValueMap initialProperties, int rootTag)
    : moduleName_(std::move(moduleName)), initialProperties_(std::move(initialProperties)), rootTag_(rootTag) {}

std::shared_ptr<RootView> RootView::make(Bridge& bridge, std::string moduleName, ValueMap initialProperties) {
    // Copies go into the view; the originals then move to runApplication.
    auto view = std::make_shared<RootView>(moduleName, initialProperties, bridge.allocateRootTag());
    bridge.viewRegistry().addRootView(view->rootTag(), view);
    bridge.runApplication(std::move(moduleName), std::move(initialProperties), view->rootTag());
    return view;
}

}  // namespace runtime
