#include "platform/activitykit/activity_service.hpp"

#include <string>

#include "platform/activitykit/activity_authorization_error.hpp"
#include "platform/activitykit/activity_log.hpp"

namespace activitykit::detail {

StoredActivity requestActivity(std::string_view activityType, const std::string& attributesJSON,
                               const StoredContent& content) {
    auto store = ActivityStore::shared();
    if (!store) {
        throw ActivityAuthorizationError(ActivityAuthorizationError::Reason::persistenceFailure,
                                         store.error().message);
    }
    return store.value()->request(activityType, attributesJSON, content);
}

std::vector<StoredActivity> listActivities(std::string_view activityType) {
    auto store = ActivityStore::shared();
    if (!store) {
        logActivityMessage("cannot list activities: " + store.error().message);
        return {};
    }
    auto activities = store.value()->activities(activityType);
    if (!activities) {
        logActivityMessage("cannot list activities: " + activities.error().message);
        return {};
    }
    return std::move(activities).value();
}

std::optional<ChangeOutcome> updateActivity(std::string_view id, const StoredContent& content,
                             const std::optional<AlertConfiguration>& alert) {
    auto store = ActivityStore::shared();
    auto outcome = store ? store.value()->update(id, content, alert) : store.error();
    if (!outcome) {
        logActivityMessage("update of activity " + std::string(id) + " not stored: " + outcome.error().message);
        return std::nullopt;
    }
    return outcome.value();
}

std::optional<ChangeOutcome> endActivity(std::string_view id, const std::optional<StoredContent>& content,
                          ActivityUIDismissalPolicy policy) {
    auto store = ActivityStore::shared();
    auto outcome = store ? store.value()->end(id, content, policy) : store.error();
    if (!outcome) {
        logActivityMessage("end of activity " + std::string(id) + " not stored: " + outcome.error().message);
        return std::nullopt;
    }
    return outcome.value();
}

void logUndecodableActivity(std::string_view id, std::string_view activityType, std::string_view what) {
    logActivityMessage("skipping activity " + std::string(id) + " of " + std::string(activityType) +
                       ": cannot decode its " + std::string(what));
}

}  // namespace activitykit::detail
