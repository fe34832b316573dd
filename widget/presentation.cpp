/*
 * Decides an activity's situation from its type and the current time, names situations and
 * presentations for the log and for file names, and maps each presentation to its view. The lock
 * screen and the expanded island come from full_presentations, while the two compact regions are
 * built here. presentationView is the one entry the renderer calls for each of the four
 * presentations.
 */
#include "widget/presentation.hpp"

#include "liveactivity/model/time_helpers.hpp"
#include "liveactivity/views/compact_read_link.hpp"
#include "liveactivity/views/countdown_compact_view.hpp"
#include "widget/full_presentations.hpp"

namespace tarn::widget {

ActivitySituation situationOf(const ActivityState& state, foundation::Date now) {
    // The comparison is strict: with now at 1,700,000,000,000 ms and nextReleaseTs equal to it,
    // beforeEnd is false, so the activity is already unlocked or over. Any type other than rewards
    // is treated as a countdown.
    const bool beforeEnd = unixMilliseconds(now) < state.series().nextReleaseTs;
    if (state.type() == ActivityType::rewards) {
        return beforeEnd ? ActivitySituation::rewardsRunning : ActivitySituation::rewardsTimeOver;
    }
    return beforeEnd ? ActivitySituation::countdownLocked : ActivitySituation::countdownUnlocked;
}

std::string_view name(ActivitySituation situation) {
    switch (situation) {
        case ActivitySituation::countdownLocked: return "countdown locked";
        case ActivitySituation::countdownUnlocked: return "countdown unlocked";
        case ActivitySituation::rewardsRunning: return "rewards running";
        case ActivitySituation::rewardsTimeOver: return "rewards time over";
    }
    // Reached only by a value outside the enumerators, which is then logged as "?".
    return "?";
}

std::string_view name(Presentation presentation) {
    switch (presentation) {
        case Presentation::lockScreen: return "lock-screen";
        case Presentation::expanded: return "expanded";
        case Presentation::compactLeading: return "compact-leading";
        case Presentation::compactTrailing: return "compact-trailing";
    }
    // A value outside the enumerators would name its picture "<id>-?.png".
    return "?";
}

namespace {

// The leading compact region shows the app's logo whatever the situation, so the activity is known
// by its app; the trailing one carries what changes.
ui::View compactLeadingView() {
    return ui::Image("quorvia_logo")
        .resizable()
        .aspectRatio(std::nullopt, ui::ContentMode::fit)
        .frame(ui::FixedFrame{.width = 20, .height = 22});
}

// Before the end, the time left; after it, the link that opens the chapter.
ui::View compactTrailingView(const ActivityState& state, ActivitySituation situation) {
    switch (situation) {
        case ActivitySituation::countdownLocked:
        // Both running situations count down to the same nextReleaseTs; only the situations after
        // the end differ by activity type.
        case ActivitySituation::rewardsRunning: return CountdownCompactView(state.series().nextReleaseTs);
        case ActivitySituation::countdownUnlocked:
            return CountdownCompactViewUnlocked(state.translation, state.continueButton);
        case ActivitySituation::rewardsTimeOver:
            return RewardsCountdownCompactViewUnlocked(state.translation, state.continueButton);
    }
    return ui::EmptyView();
}

}  // namespace

ui::View presentationView(const ActivityState& state, ActivitySituation situation, Presentation presentation) {
    switch (presentation) {
        case Presentation::lockScreen: return lockScreenView(state, situation);
        case Presentation::expanded: return expandedView(state, situation);
        case Presentation::compactLeading: return compactLeadingView();
        case Presentation::compactTrailing: return compactTrailingView(state, situation);
    }
    return ui::EmptyView();
}

}  // namespace tarn::widget
