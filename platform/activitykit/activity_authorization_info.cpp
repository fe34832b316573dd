/*
 * Reads the device profile's Live Activities switch on every query and never caches it.
 */
#include "platform/activitykit/activity_authorization_info.hpp"

#include "platform/foundation/files/device_profile.hpp"

namespace activitykit {

bool ActivityAuthorizationInfo::areActivitiesEnabled() const {
    return foundation::currentDeviceProfile().liveActivitiesEnabled;
}

}  // namespace activitykit
