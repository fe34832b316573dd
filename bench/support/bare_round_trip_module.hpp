#pragma once
// The bare round trip every script benchmark is compared with: a promise method that resolves at
// once. A benchmark program registers it once; scripts call NativeModules.BenchBare.roundTrip().

#include "platform/runtime/bridge_module.hpp"

namespace tarn::testing {

class BareRoundTripModule : public runtime::BridgeModule {
public:
    static constexpr std::string_view runtimeClassName = "TRNBenchBare";
    static std::string moduleName() { return ""; }
    static std::vector<runtime::ExportedMethod> exportedMethods() {
        static constexpr runtime::MethodRecord roundTrip{
            "", "roundTrip:(TRNPromiseResolveBlock)resolve withRejecter:(TRNPromiseRejectBlock)reject", false};
        return {runtime::exportMethod(roundTrip, &BareRoundTripModule::roundTrip)};
    }
    void roundTrip(runtime::PromiseResolveBlock resolve, runtime::PromiseRejectBlock) { resolve(1.0); }
};

}  // namespace tarn::testing
