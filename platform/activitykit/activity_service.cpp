/*
 * Passes each activity operation to the device context's shared store and turns store failures
 * into what callers expect. A failed request becomes a persistenceFailure error, and a failed
 * listing is logged and comes back empty. Update and end go through `described`, so a store error
 * or an oversized content state becomes an error carrying the localized description. Each call
 * fetches the shared store anew, so a changed home or a fork is picked up.
 */
#include "platform/activitykit/activity_service.hpp"

#include <string>

#include "platform/activitykit/activity_authorization_error.hpp"
#include "platform/activitykit/activity_log.hpp"

namespace activitykit::detail {
namespace {

// A change the store refused or could not make, in the words a refused request has.
foundation::Result<ChangeOutcome> described(foundation::Result<ChangeOutcome> outcome) {
    using Reason = ActivityAuthorizationError::Reason;
    // The store's own message goes into the persistenceFailure description.
    if (!outcome) {
        return foundation::Error{
            ActivityAuthorizationError(Reason::persistenceFailure, outcome.error().message)
                .localizedDescription()};
    }
    // tooLarge becomes an error; applied, ignoredEnded and missing pass through as values.
    if (outcome.value() == ChangeOutcome::tooLarge) {
        return foundation::Error{
            ActivityAuthorizationError(Reason::attributesTooLarge).localizedDescription()};
    }
    return outcome;
}

}  // namespace

foundation::Result<StoredActivity, ActivityAuthorizationError> requestActivity(
    std::string_view activityType, const std::string& attributesJSON, const StoredContent& content) {
    auto store = ActivityStore::shared();
    if (!store) {
        return ActivityAuthorizationError(ActivityAuthorizationError::Reason::persistenceFailure,
                                          store.error().message);
    }
    return store.value()->request(activityType, attributesJSON, content);
}

std::vector<StoredActivity> listActivities(std::string_view activityType) {
    auto store = ActivityStore::shared();
    if (!store) {
        // Both failure paths log and return empty, so callers cannot tell a failing store from no
        // activities.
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

foundation::Result<ChangeOutcome> updateActivity(std::string_view id, const StoredContent& content,
                                                 const std::optional<AlertConfiguration>& alert) {
    auto store = ActivityStore::shared();
    // A store that cannot be opened reaches `described` as an error and reads as a persistence
    // failure, like a failed write.
    return described(store ? store.value()->update(id, content, alert) : store.error());
}

foundation::Result<ChangeOutcome> endActivity(std::string_view id,
                                              const std::optional<StoredContent>& content,
                                              ActivityUIDismissalPolicy policy) {
    auto store = ActivityStore::shared();
    return described(store ? store.value()->end(id, content, policy) : store.error());
}

// Only logs; the stored activity is left in place.
void logUndecodableActivity(std::string_view id, std::string_view activityType, std::string_view what) {
    logActivityMessage("skipping activity " + std::string(id) + " of " + std::string(activityType) +
                       ": cannot decode its " + std::string(what));
}

}  // namespace activitykit::detail
