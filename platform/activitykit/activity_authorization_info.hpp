#pragma once
// Stands for ActivityKit's ActivityAuthorizationInfo: whether the person allows the app's Live
// Activities, as the device profile says (liveActivitiesEnabled).

namespace activitykit {

class ActivityAuthorizationInfo {
public:
    bool areActivitiesEnabled() const;
};

}  // namespace activitykit
