/*
 * Tests whether the running system reports at least version 16.2.0.
 */
#include "liveactivity/views/availability.hpp"

#include "platform/foundation/process_info.hpp"

namespace tarn {

bool isAtLeastIOS16_2() {
    return foundation::ProcessInfo::processInfo().isOperatingSystemAtLeastVersion({16, 2, 0});
}

}  // namespace tarn
