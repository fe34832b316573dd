/*
 * Checks a series' unlock time before an update and derives the stale date from it. The two
 * message functions return a text only when the check fails, and the caller sends that text as a
 * 500 refusal. The stale date adds the whole seconds left until nextReleaseTs to the given start
 * time.
 */
#include "liveactivity/module/activity_timing.hpp"

#include "liveactivity/model/time_helpers.hpp"
#include "platform/foundation/core/calendar.hpp"

namespace tarn {

std::optional<std::string> missingUnlockTimeMessage(const SeriesEntry& series) {
    // Only exactly 0 counts as missing, so the message always ends with ", 0)".
    if (series.nextReleaseTs != 0) {
        return std::nullopt;
    }
    return "Parameter nextReleaseTs can't be empty (" + series.seriesId + ", " + std::to_string(series.nextReleaseTs) +
           ")";
}

std::optional<std::string> expiredUnlockTimeMessage(const SeriesEntry& series, foundation::Date startTime) {
    // A time equal to the start time in milliseconds still passes. For example, with a start at
    // 1000 ms, 1000 passes and 999 has expired.
    if (series.nextReleaseTs >= unixMilliseconds(startTime)) {
        return std::nullopt;
    }
    return "The unlock time for series " + series.seriesId + " has expired: " + std::to_string(series.nextReleaseTs);
}

foundation::Date staleDateFor(const SeriesEntry& series, foundation::Date startTime) {
    // When the calendar cannot add the seconds, the stale date falls back to the start time
    // itself.
    return foundation::Calendar::current()
        .dateByAddingSeconds(secondsUntil(series.nextReleaseTs), startTime)
        .value_or(startTime);
}

}  // namespace tarn
