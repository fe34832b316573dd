#pragma once
// How the widget extension presents an activity: which situation the activity is in, and which view
// each of its four presentations shows in that situation.

#include <array>
#include <string_view>

#include "liveactivity/model/activity_state.hpp"
#include "platform/foundation/core/date.hpp"
#include "platform/ui/view.hpp"

namespace tarn::widget {

// The situations an activity can be in; the views change with the situation, not the content alone.
enum class ActivitySituation { countdownLocked, countdownUnlocked, rewardsRunning, rewardsTimeOver };

// A countdown is locked before its unlock time (`series.nextReleaseTs`) and unlocked from it on; a
// rewards period runs before its end (the same field) and is over from it on.
ActivitySituation situationOf(const ActivityState& state, foundation::Date now);

std::string_view name(ActivitySituation situation);

// Where the system shows an activity: the lock-screen card, the expanded Dynamic Island, and the two
// compact regions beside the camera.
enum class Presentation { lockScreen, expanded, compactLeading, compactTrailing };

inline constexpr std::array<Presentation, 4> kAllPresentations = {
    Presentation::lockScreen, Presentation::expanded, Presentation::compactLeading, Presentation::compactTrailing};

// "lock-screen", "expanded", "compact-leading", "compact-trailing": the last part of a picture's name.
std::string_view name(Presentation presentation);

// The view the presentation shows for the activity in the situation.
ui::View presentationView(const ActivityState& state, ActivitySituation situation, Presentation presentation);

}  // namespace tarn::widget
