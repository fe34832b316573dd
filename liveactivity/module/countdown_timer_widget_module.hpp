#pragma once
// CountdownTimerWidgetModule: the script's way to the Live Activities. The script sees it as
// NativeModules.CountdownTimerWidgetModule with six promise methods. This class is the frame: names,
// method records, and one bridge entry per method that turns the runtime's arguments and promise
// blocks into texts and the module's resolve and reject functions, then calls the operation
// (activity_operations.hpp). It keeps no state between calls.
//
// Registration: registerCountdownTimerWidgetModule() (countdown_timer_widget_registration.hpp).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/bridge_module.hpp"

namespace tarn {

class CountdownTimerWidgetModule : public runtime::BridgeModule {
public:
    static constexpr std::string_view runtimeClassName = "CountdownTimerWidgetModule";
    static std::string moduleName() { return ""; }
    static bool requiresMainQueueSetup() { return false; }

    static const runtime::MethodRecord* trn_export_startActivity();
    static const runtime::MethodRecord* trn_export_listAllActivities();
    static const runtime::MethodRecord* trn_export_stopActivity();
    static const runtime::MethodRecord* trn_export_updateActivity();
    static const runtime::MethodRecord* trn_export_downloadImage();
    static const runtime::MethodRecord* trn_export_getScreenBrightness();
    static std::vector<runtime::ExportedMethod> exportedMethods();

    // Bridge entries, in the order of the class's method list.
    void getScreenBrightness(runtime::PromiseResolveBlock resolve, runtime::PromiseRejectBlock reject);
    void downloadImage(std::optional<std::string> urlString, runtime::PromiseResolveBlock resolve,
                       runtime::PromiseRejectBlock reject);
    void startActivity(std::optional<std::string> data, runtime::PromiseResolveBlock resolve,
                       runtime::PromiseRejectBlock reject);
    void listAllActivities(runtime::PromiseResolveBlock resolve, runtime::PromiseRejectBlock reject);
    void stopActivity(std::optional<std::string> id, runtime::PromiseResolveBlock resolve,
                      runtime::PromiseRejectBlock reject);
    void updateActivity(std::optional<std::string> id, std::optional<std::string> data,
                        std::optional<std::string> useAlert, runtime::PromiseResolveBlock resolve,
                        runtime::PromiseRejectBlock reject);
};

}  // namespace tarn
