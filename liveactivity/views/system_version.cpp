/*
 * Answers the version test by asking the process information on every call.
 */
#include "liveactivity/views/system_version.hpp"

#include "platform/foundation/files/process_info.hpp"

namespace tarn {

bool isIOS16_2OrLater() { return foundation::ProcessInfo::processInfo().isOperatingSystemAtLeastVersion({16, 2, 0}); }

}  // namespace tarn
