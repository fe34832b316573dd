/*
 * Decides on every call, from the OS version and the Mac check, whether Live Activities can be
 * used.
 */
#include "liveactivity/module/activity_support.hpp"

#include "platform/foundation/files/process_info.hpp"

namespace tarn {

bool isActivitySupported() {
    const auto& processInfo = foundation::ProcessInfo::processInfo();
    return processInfo.isOperatingSystemAtLeastVersion({16, 2, 0}) && !processInfo.isiOSAppOnMac();
}

}  // namespace tarn
