// updateActivity and stopActivity: each call runs as its own task on the cooperative pool, holding
// only its texts and its resolve function; nothing orders two tasks or keeps them apart.
#include "liveactivity/model/activity_state_json.hpp"
#include "liveactivity/module/activity_operations.hpp"
#include "liveactivity/module/activity_responses.hpp"
#include "liveactivity/module/activity_support.hpp"
#include "liveactivity/module/activity_timing.hpp"
#include "platform/dispatch/cooperative_pool.hpp"
#include "platform/dispatch/thread_host.hpp"
#include "platform/foundation/core/unicode.hpp"

namespace tarn {
namespace {

// An empty title and body, and the default sound.
activitykit::AlertConfiguration updateAlert() { return activitykit::AlertConfiguration{"", "", activitykit::AlertSound()}; }

// The data is decoded only to check the unlock time. The original text, not a re-encoding, becomes
// the content state. A text that does not decode is checked as the default state instead.
dispatch::Async<void> updateTask(std::string id, std::string data, std::string useAlert, ResolveFunction resolve) {
    const ActivityState state = decodeActivityState(data);
    const SeriesEntry& series = state.series();
    // The clock is read once, so the expiry check and the stale date use the same instant.
    const foundation::Date startTime = foundation::Date::now();

    if (auto message = missingUnlockTimeMessage(series)) {
        resolve(refusalText(StatusCode::failure, *message));
        co_return;
    }
    const foundation::Date staleDate = staleDateFor(series, startTime);
    if (auto message = expiredUnlockTimeMessage(series, startTime)) {
        resolve(refusalText(StatusCode::failure, *message));
        co_return;
    }
    std::optional<CountdownActivity> activity = findActivity(id);
    if (!activity) {
        resolve(notFoundText(id));
        co_return;
    }
    // The stale date is derived from the series' unlock time.
    const CountdownActivity::Content content{CountdownTimerWidgetAttributes::ContentState(std::move(data)), staleDate,
                                             0};
    // The service's update is done when it returns; one that could not be made changed nothing.
    const foundation::Status updated =
        useAlert == "yes" ? activity->update(content, updateAlert()) : activity->update(content);
    resolve(updated ? doneText(id) : refusalText(StatusCode::failure, updated.error().message));
}

dispatch::Async<void> stopTask(std::string id, ResolveFunction resolve) {
    std::optional<CountdownActivity> activity = findActivity(id);
    if (!activity) {
        resolve(notFoundText(id));
        co_return;
    }
    // Ends with no final content and asks for the activity's UI to be dismissed immediately.
    const foundation::Status ended =
        activity->end(std::nullopt, activitykit::ActivityUIDismissalPolicy::immediate);
    resolve(ended ? doneText(id) : refusalText(StatusCode::failure, ended.error().message));
}

}  // namespace

void updateActivity(std::string id, std::string data, std::string useAlert, ResolveFunction resolve) {
    if (!isActivitySupported()) {
        resolve(unsupportedActivityText());
        return;
    }
    // The task takes moved copies of every argument, because this function returns before the task
    // runs.
    dispatch::ThreadHost::current().cooperativePool().spawn(
        updateTask(std::move(id), std::move(data), std::move(useAlert), std::move(resolve)));
}

void stopActivity(std::string id, ResolveFunction resolve) {
    if (!isActivitySupported()) {
        resolve(unsupportedActivityText());
        return;
    }
    // Like the update, the stop runs later on the pool, so this returns before the activity is
    // looked up.
    dispatch::ThreadHost::current().cooperativePool().spawn(stopTask(std::move(id), std::move(resolve)));
}

std::optional<CountdownActivity> findActivity(const std::string& id) {
    // The activity list is fetched fresh on each call; a later update or stop sees the service's
    // current list.
    for (CountdownActivity& activity : CountdownActivity::activities()) {
        if (foundation::canonicallyEqual(activity.id(), id)) {
            // The matching element is moved out of the temporary list, which is discarded
            // afterwards.
            return std::move(activity);
        }
    }
    return std::nullopt;
}

}  // namespace tarn
