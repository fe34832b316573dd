#pragma once
// A module that offers only `downloadImage`, declared as the countdown module declares it, so that a
// real script can drive the cover cache through the runtime. Registered from
// cover_cache_probe_registration.cpp.

#include <string>
#include <vector>

#include "liveactivity/module/cover_image_cache.hpp"
#include "platform/runtime/bridge_module.hpp"

namespace tarn::testing {

class CoverCacheProbe : public runtime::BridgeModule {
public:
    static constexpr std::string_view runtimeClassName = "TRNCoverCacheProbe";  // the script sees "CoverCacheProbe"
    static std::string moduleName() { return ""; }
    static bool requiresMainQueueSetup() { return false; }

    static const runtime::MethodRecord* trn_export_downloadImage() {
        static constexpr runtime::MethodRecord record{
            "", "downloadImage:(NSString *)urlString withResolver:(TRNPromiseResolveBlock)resolve "
                "withRejecter:(TRNPromiseRejectBlock)reject",
            false};
        return &record;
    }
    static std::vector<runtime::ExportedMethod> exportedMethods() {
        return {runtime::exportMethod(*trn_export_downloadImage(), &CoverCacheProbe::downloadImage)};
    }

    void downloadImage(std::string urlString, runtime::PromiseResolveBlock resolve, runtime::PromiseRejectBlock reject) {
        tarn::downloadImage(std::move(urlString), tarn::ResolveFunction(std::move(resolve)),
                            tarn::RejectFunction(std::move(reject)));
    }
};

}  // namespace tarn::testing
