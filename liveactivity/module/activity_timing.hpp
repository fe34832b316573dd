#pragma once
// The validation shared by starting and updating: the start time, the stale date and the two
// messages about the unlock time, so that both operations say them word for word alike.

#include <cstdint>
#include <optional>
#include <string>

#include "liveactivity/model/activity_state.hpp"
#include "platform/foundation/core/date.hpp"

namespace tarn {

// "Parameter nextReleaseTs can't be empty (<seriesId>, 0)" when the unlock time is 0, or
// "The unlock time for series <seriesId> has expired: <nextReleaseTs>" when it lies before the start
// time in whole milliseconds; absent otherwise.
std::optional<std::string> missingUnlockTimeMessage(const SeriesEntry& series);
std::optional<std::string> expiredUnlockTimeMessage(const SeriesEntry& series, foundation::Date startTime);

// The start time moved by secondsUntil(nextReleaseTs) with the current calendar; the start time itself
// when the calendar cannot form that date.
foundation::Date staleDateFor(const SeriesEntry& series, foundation::Date startTime);

}  // namespace tarn
