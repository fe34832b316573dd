#include "liveactivity/module/activity_operations.hpp"
#include "platform/uikit/screen.hpp"

namespace tarn {

void getScreenBrightness(ResolveFunction resolve, RejectFunction reject) {
    const double brightness = uikit::UIScreen::mainScreen().brightness();
    // Written so that not-a-number fails the test too.
    if (brightness >= 0.0 && brightness <= 1.0) {
        resolve(brightness);
        return;
    }
    reject("BRIGHTNESS_ERROR", "Failed to retrieve screen brightness.", std::nullopt);
}

}  // namespace tarn
