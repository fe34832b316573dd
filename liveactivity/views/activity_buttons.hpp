#pragma once
// The button views an activity document calls for, shared by the lock-screen and the expanded
// Dynamic Island views: a view is made only when the document carries every entry it needs, and
// otherwise nothing takes its place.

#include <optional>

#include "liveactivity/model/activity_state.hpp"
#include "platform/ui/view.hpp"

namespace tarn {

// `ButtonsView` of the continue and start-another-story entries, when both are present.
std::optional<ui::View> buttonsViewIfComplete(const ActivityState& data, bool timeIsOver);

// `UnlockedButtonView` of the unlocked entry, when it is present.
std::optional<ui::View> unlockedButtonViewIfPresent(const ActivityState& data);

// The logo at the right of the rewards rows: "quorvia_logo" filling 20 × 22 points, no clip.
ui::View rewardsLogo();

}  // namespace tarn
