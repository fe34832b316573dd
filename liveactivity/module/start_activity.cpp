/*
 * Starts a countdown Live Activity from the script's JSON data text and answers with a result
 * document. The checks run in a fixed order, and the first one that fails resolves a failure
 * refusal: unlock time present, series id, title, then an unlock time that has not passed. Only a
 * document that passes every check reaches the activity request, whose id resolves as done; a
 * request that throws rejects instead.
 */
#include <exception>

#include "liveactivity/model/activity_state_json.hpp"
#include "liveactivity/module/activity_operations.hpp"
#include "liveactivity/module/activity_responses.hpp"
#include "liveactivity/module/activity_support.hpp"
#include "liveactivity/module/activity_timing.hpp"

namespace tarn {
namespace {

// The code slot carries the full sentence, the message slot the empty text, and the error holds
// the bare description.
void rejectRequest(const RejectFunction& reject, const std::string& description) {
    reject("Error requesting Live Activity " + description + ".", std::string(), foundation::Error{description});
}

}  // namespace

void startActivity(const std::string& data, ResolveFunction resolve, RejectFunction reject) {
    if (!isActivitySupported()) {
        resolve(unsupportedActivityText());
        return;
    }
    const ActivityState state = decodeActivityState(data);
    const SeriesEntry& series = state.series();
    const foundation::Date startTime = foundation::Date::now();

    // This check comes before the series id check, so a document that lacks both gets the
    // unlock-time message.
    if (auto message = missingUnlockTimeMessage(series)) {
        resolve(refusalText(StatusCode::failure, *message));
        return;
    }
    if (series.seriesId.empty()) {
        resolve(refusalText(StatusCode::failure, "Parameter seriesId can't be empty"));
        return;
    }
    if (series.title.empty()) {
        resolve(refusalText(StatusCode::failure, "Parameter title can't be empty"));
        return;
    }
    // The stale date is computed from the same startTime as the expiry check, so both measure
    // against one instant.
    const foundation::Date staleDate = staleDateFor(series, startTime);
    if (auto message = expiredUnlockTimeMessage(series, startTime)) {
        resolve(refusalText(StatusCode::failure, *message));
        return;
    }

    // The content is built from the raw data text rather than the decoded state, and it carries
    // the stale date computed above.
    const CountdownActivity::Content content{CountdownTimerWidgetAttributes::ContentState(data), staleDate, 0};
    try {
        const CountdownActivity activity = CountdownActivity::request(CountdownTimerWidgetAttributes{}, content);
        resolve(doneText(activity.id()));
    } catch (const activitykit::ActivityAuthorizationError& error) {
        rejectRequest(reject, error.localizedDescription());
    } catch (const std::exception& error) {
        // Any other failure of the request is a refusal too; it must not leave the promise open.
        rejectRequest(reject, error.what());
    }
}

}  // namespace tarn
