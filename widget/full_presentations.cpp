/*
 * Picks, for each of the four activity situations, the lock-screen card and the expanded Dynamic
 * Island view, wrapping the chosen view in ui::View so that both functions return one type.
 */
#include "widget/full_presentations.hpp"

#include "liveactivity/views/dynamic_island_expanded_views.hpp"
#include "liveactivity/views/lock_screen_views.hpp"

namespace tarn::widget {

ui::View lockScreenView(const ActivityState& state, ActivitySituation situation) {
    switch (situation) {
        case ActivitySituation::countdownLocked:
            return ui::View(LockScreenView(state));
        case ActivitySituation::countdownUnlocked:
            return ui::View(LockScreenViewUnlocked(state));
        case ActivitySituation::rewardsRunning:
            return ui::View(LockScreenRewardsView(state));
        case ActivitySituation::rewardsTimeOver:
            return ui::View(LockScreenRewardsTimeIsOverView(state));
    }
    // Reached only by a situation value outside the four enumerators, which then falls back to the
    // locked countdown card.
    return ui::View(LockScreenView(state));
}

ui::View expandedView(const ActivityState& state, ActivitySituation situation) {
    switch (situation) {
        case ActivitySituation::countdownLocked:
            return ui::View(DynamicIslandExpandedView(state));
        case ActivitySituation::countdownUnlocked:
            return ui::View(DynamicIslandExpandedUnlocked(state));
        case ActivitySituation::rewardsRunning:
            return ui::View(RewardsDynamicIslandExpandedView(state));
        case ActivitySituation::rewardsTimeOver:
            return ui::View(RewardsDynamicIslandExpandedTimeIsOverView(state));
    }
    // The same fallback as the lock-screen card: the locked countdown's expanded view.
    return ui::View(DynamicIslandExpandedView(state));
}

}  // namespace tarn::widget
