/*
 * Builds the error's message from its reason once, at construction, so what() and
 * localizedDescription() return fixed text.
 */
#include "platform/activitykit/activity_authorization_error.hpp"

namespace activitykit {
namespace {

// Only persistenceFailure uses detail; every other reason ignores it.
std::string describe(ActivityAuthorizationError::Reason reason, const std::string& detail) {
    switch (reason) {
        case ActivityAuthorizationError::Reason::denied:
            return "A person deactivated Live Activities in Settings.";
        case ActivityAuthorizationError::Reason::attributesTooLarge:
            return "The provided Live Activity attributes exceeded the maximum size of 4KB.";
        case ActivityAuthorizationError::Reason::targetMaximumExceeded:
            return "The app has reached the maximum number of ongoing Live Activities.";
        case ActivityAuthorizationError::Reason::persistenceFailure:
        {
            // Appended rather than concatenated: g++ 12 warns falsely (-Wrestrict) on literal + string.
            std::string description = "The Live Activity could not be stored: ";
            description += detail;
            return description;
        }
    }
    // Reached only for a Reason value outside the enumerators, such as one cast from an integer.
    return "The Live Activity could not be started.";
}

}  // namespace

// The message is built before the base is constructed, and the reason is kept apart for callers
// that branch on it.
ActivityAuthorizationError::ActivityAuthorizationError(Reason reason, const std::string& detail)
    : std::runtime_error(describe(reason, detail)), reason_(reason) {}

}  // namespace activitykit
