#pragma once
// The splash-screen library's native module, NativeModules.BootSplash for the script:
//   hide()       takes the splash away (on the main queue) and resolves true once it is gone
//   isVisible()  resolves whether a splash is shown
// Nothing rejects. Registered by the program's registration unit like every script-facing class.

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/bridge_module.hpp"

namespace services {

class SplashModule : public runtime::BridgeModule {
public:
    static constexpr std::string_view runtimeClassName = "TRNBootSplash";
    static std::string moduleName() { return ""; }
    static bool requiresMainQueueSetup() { return false; }
    static std::vector<runtime::ExportedMethod> exportedMethods();

    void hide(runtime::PromiseResolveBlock resolve, runtime::PromiseRejectBlock reject);
    void isVisible(runtime::PromiseResolveBlock resolve, runtime::PromiseRejectBlock reject);
};

}  // namespace services
