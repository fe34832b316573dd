// Registers ScreenCaptureDetect for this test binary, as the app's registration unit does.
#include <cstdio>

#include "modules/screencapture/screen_capture_detect.hpp"

namespace {
const bool registered = [] {
    auto status = tarn::registerScreenCaptureDetect();
    if (!status) std::fprintf(stderr, "%s\n", status.error().message.c_str());
    return static_cast<bool>(status);
}();
}  // namespace
