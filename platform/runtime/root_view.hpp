#pragma once
// Stands for the runtime's root view: the native view in which the script's root component runs.
// Making one registers it with the bridge's view registry under a new root tag and asks the script's
// AppRegistry to run the component there, after the bundle has loaded. Main thread.

#include <memory>
#include <string>

#include "platform/runtime/bridge.hpp"
#include "platform/runtime/value.hpp"
#include "platform/uikit/view.hpp"

namespace runtime {

class RootView : public uikit::UIView {
public:
    static std::shared_ptr<RootView> make(Bridge& bridge, std::string moduleName, ValueMap initialProperties);

    const std::string& moduleName() const { return moduleName_; }
    const ValueMap& initialProperties() const { return initialProperties_; }
    int rootTag() const { return rootTag_; }

    RootView(std::string moduleName, ValueMap initialProperties, int rootTag);

private:
    std::string moduleName_;
    ValueMap initialProperties_;
    int rootTag_;
};

}  // namespace runtime
