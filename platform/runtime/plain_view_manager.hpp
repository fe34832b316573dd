#pragma once
// The runtime's own view component "View": a plain native view, for grouping children.

#include "platform/runtime/view_manager.hpp"

namespace runtime {

class PlainViewManager : public ViewManager {
public:
    static constexpr std::string_view runtimeClassName = "TRNViewManager";
    static std::string moduleName() { return ""; }
    static bool requiresMainQueueSetup() { return true; }
    std::shared_ptr<uikit::UIView> view() override { return std::make_shared<uikit::UIView>(); }
};

}  // namespace runtime
