#pragma once
// Stands for ActivityKit's ActivityAuthorizationError: why the service refused to start an activity.
// The descriptions are the platform's own texts; callers pass them on to the script.

#include <stdexcept>
#include <string>

namespace activitykit {

class ActivityAuthorizationError : public std::runtime_error {
public:
    enum class Reason {
        denied,                 // Live Activities are switched off in the device profile
        attributesTooLarge,     // the encoded content state is larger than 4096 bytes
        targetMaximumExceeded,  // the app already runs the maximum number of activities
        persistenceFailure,     // the store could not be opened or written
    };

    // `detail` is used by persistenceFailure only: what failed in the store.
    explicit ActivityAuthorizationError(Reason reason, const std::string& detail = {});

    Reason reason() const { return reason_; }
    std::string localizedDescription() const { return what(); }

private:
    Reason reason_;
};

}  // namespace activitykit
