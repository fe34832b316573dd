// The cover image cache is not in this build yet: until it lands, downloadImage gives the frame's
// answers only: the unsupported answer where Live Activities are off, otherwise a failure document
// that says so. The script's promise always settles.
#include "liveactivity/model/result_documents.hpp"
#include "liveactivity/module/activity_operations.hpp"
#include "liveactivity/module/activity_support.hpp"

namespace tarn {

void downloadImage(const std::string& urlString, ResolveFunction resolve, RejectFunction reject) {
    (void)urlString;
    (void)reject;
    if (!isActivitySupported()) {
        resolve(encodeResponse(ImageDeployResponse{std::nullopt, std::nullopt, StatusCode::notSupported,
                                                   std::string(kUnsupportedFeatureMessage)}));
        return;
    }
    resolve(encodeResponse(ImageDeployResponse{std::nullopt, std::nullopt, StatusCode::failure,
                                               "Cover images cannot be cached in this build"}));
}

}  // namespace tarn
