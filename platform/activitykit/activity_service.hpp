#pragma once
// The operations of Activity<Attributes> in text form, on the process's shared store, with the
// platform's failure behaviour as values: a refused request answers the platform's error (which
// Activity::request throws, as the platform's interface does), a list that cannot be read is empty.
// An update or end that cannot be made (a content state over the limit, a store that cannot take
// it) is an error whose message is the platform's description, so that the caller can pass it on;
// nothing changed. Kept out of the template so that it stays a thin encode-and-decode layer.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/activitykit/activity_authorization_error.hpp"
#include "platform/activitykit/activity_store.hpp"
#include "platform/foundation/core/result.hpp"

namespace activitykit::detail {

foundation::Result<StoredActivity, ActivityAuthorizationError> requestActivity(
    std::string_view activityType, const std::string& attributesJSON, const StoredContent& content);
std::vector<StoredActivity> listActivities(std::string_view activityType);
// Never ChangeOutcome::tooLarge: that is an error here.
foundation::Result<ChangeOutcome> updateActivity(std::string_view id, const StoredContent& content,
                                                 const std::optional<AlertConfiguration>& alert);
foundation::Result<ChangeOutcome> endActivity(std::string_view id,
                                              const std::optional<StoredContent>& content,
                                              ActivityUIDismissalPolicy policy);
void logUndecodableActivity(std::string_view id, std::string_view activityType, std::string_view what);

}  // namespace activitykit::detail
