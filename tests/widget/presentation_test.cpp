/*
 * Checks how situationOf and presentationView choose views for an activity. situationOf compares
 * the activity's type and next release time with a given instant and picks one of four situations.
 * presentationView turns a state, a situation and a presentation into a view, and the tests
 * compare views by their text outline. Each fixture points the main bundle at the source tree's
 * resources and holds a scoped device context, so every view is built against the same resources.
 * The first suite checks the chosen situation and the top line of the compact trailing view. The
 * second compares lock-screen and expanded outlines with those of concrete view types built
 * directly.
 */
#include "widget/presentation.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "liveactivity/views/dynamic_island_expanded_views.hpp"
#include "liveactivity/views/lock_screen_views.hpp"
#include "platform/device/device_context.hpp"
#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/core/date.hpp"
#include "platform/foundation/files/device_profile.hpp"

namespace tarn::widget {
namespace {

// A fixed instant in seconds. kNowMs is the same instant in milliseconds, the unit of the release
// time given to SeriesEntry, so cases can sit just before, exactly at, or after it.
constexpr double kNow = 1'700'000'000;
constexpr std::int64_t kNowMs = 1'700'000'000'000;

// Builds an activity whose only varying inputs are its type and release time, with fixed buttons
// and default translation keys, so each case isolates those two inputs.
ActivityState activity(ActivityType type, std::int64_t nextReleaseTs) {
    return ActivityState(type, SeriesEntry{"The Glass Orchard", "cover.jpg", nextReleaseTs, 3, "s-1"},
                         ButtonEntry{std::nullopt, "Continue", "tarn://continue"},
                         ButtonEntry{std::nullopt, "Read now", "tarn://unlocked"},
                         ButtonEntry{std::nullopt, "Another", "tarn://another"}, TranslationKeys{},
                         RewardsTranslationKeys{});
}

// One row of the situation table: for this type and release time at kNow, the expected situation
// and the expected first outline line of the compact trailing view.
struct SituationCase {
    const char* name;
    ActivityType type;
    std::int64_t nextReleaseTs;
    ActivitySituation situation;
    std::string compactTrailingTop;  // the first line of the compact trailing view's outline
};

class Situations : public ::testing::TestWithParam<SituationCase> {
protected:
    void SetUp() override { foundation::Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources"); }
    device::ScopedDeviceContext device_;
};

// Only the outline's first line is compared, cut at the first newline; with no newline, find gives
// npos and substr keeps the whole outline.
TEST_P(Situations, ChooseTheViewsByKindAndTime) {
    const SituationCase& c = GetParam();
    const ActivityState state = activity(c.type, c.nextReleaseTs);
    EXPECT_EQ(situationOf(state, foundation::Date(kNow)), c.situation);

    const std::string outline = presentationView(state, c.situation, Presentation::compactTrailing).outline();
    EXPECT_EQ(outline.substr(0, outline.find('\n')), c.compactTrailingTop);
}

// A running timer's compact trailing view starts with a 61-wide frame, while an unlocked or
// finished activity's starts with a link to the continue button's URL.
const char* const kCountdown = "Frame(width: 61, height: nil, alignment: center)";
const char* const kContinueLink = "Link(\"tarn://continue\")";

// Traces the boundary: a countdown releasing 1 ms after kNowMs is still locked, but one releasing
// exactly at kNowMs, or at 0, is unlocked; rewards run until their end and are over at it or
// after. The name generator names each case by its name field.
INSTANTIATE_TEST_SUITE_P(
    KindsAndTimes, Situations,
    ::testing::Values(
        SituationCase{"CountdownBeforeUnlock", ActivityType::countdown, kNowMs + 1,
                      ActivitySituation::countdownLocked, kCountdown},
        SituationCase{"CountdownAtUnlock", ActivityType::countdown, kNowMs, ActivitySituation::countdownUnlocked,
                      kContinueLink},
        SituationCase{"CountdownAfterUnlock", ActivityType::countdown, 0, ActivitySituation::countdownUnlocked,
                      kContinueLink},
        SituationCase{"RewardsBeforeEnd", ActivityType::rewards, kNowMs + 86'400'000,
                      ActivitySituation::rewardsRunning, kCountdown},
        SituationCase{"RewardsAtEnd", ActivityType::rewards, kNowMs, ActivitySituation::rewardsTimeOver,
                      kContinueLink},
        SituationCase{"RewardsLongOver", ActivityType::rewards, kNowMs - 86'400'000,
                      ActivitySituation::rewardsTimeOver, kContinueLink}),
    [](const auto& param) { return std::string(param.param.name); });

// With release time 0 both activities are past their time, and both show a read link; the
// countdown's uses a 15-point semibold system font and the rewards one 13-point, found by
// searching the outline text.
TEST(CompactReadLinks, RewardsLabelIsTheSmallerOne) {
    const device::ScopedDeviceContext device;
    foundation::Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources");
    const ActivityState countdown = activity(ActivityType::countdown, 0);
    const ActivityState rewards = activity(ActivityType::rewards, 0);
    EXPECT_NE(presentationView(countdown, ActivitySituation::countdownUnlocked, Presentation::compactTrailing)
                  .outline()
                  .find("Font(system 15 semibold"),
              std::string::npos);
    EXPECT_NE(presentationView(rewards, ActivitySituation::rewardsTimeOver, Presentation::compactTrailing)
                  .outline()
                  .find("Font(system 13 semibold"),
              std::string::npos);
}

}  // namespace
}  // namespace tarn::widget

namespace tarn::widget {
namespace {

// Pairs a type and release time with factories for the views presentationView should return on the
// lock screen and in the expanded island.
struct FullPresentationCase {
    const char* name;
    ActivityType type;
    std::int64_t nextReleaseTs;
    std::function<ui::View(const ActivityState&)> lockScreen;
    std::function<ui::View(const ActivityState&)> expanded;
};

class FullPresentations : public ::testing::TestWithParam<FullPresentationCase> {
protected:
    void SetUp() override { foundation::Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources"); }
    device::ScopedDeviceContext device_;
    // Pins the current time to kNow while the fixture lives, so the chosen view and the directly
    // built reference view see the same instant that situationOf is given.
    foundation::ScopedClockOverride clock_{[] { return kNow; }};
};

// The situation comes from situationOf rather than the case, so each row also checks that its type
// and release time lead to the expected pair of concrete views; whole outlines are compared.
TEST_P(FullPresentations, ShowTheLockScreenAndExpandedViewOfTheSituation) {
    const FullPresentationCase& c = GetParam();
    const ActivityState state = activity(c.type, c.nextReleaseTs);
    const ActivitySituation situation = situationOf(state, foundation::Date(kNow));
    EXPECT_EQ(presentationView(state, situation, Presentation::lockScreen).outline(), c.lockScreen(state).outline());
    EXPECT_EQ(presentationView(state, situation, Presentation::expanded).outline(), c.expanded(state).outline());
}

// Adapts any view type constructible from an ActivityState into the std::function shape the case
// table holds, wrapping the result in a ui::View.
template <typename V>
ui::View make(const ActivityState& state) {
    return ui::View(V(state));
}

// Release times one minute on either side of kNowMs select the locked or running views, and the
// unlocked or time-over views.
INSTANTIATE_TEST_SUITE_P(
    KindsAndTimes, FullPresentations,
    ::testing::Values(
        FullPresentationCase{"CountdownLocked", ActivityType::countdown, kNowMs + 60'000, make<LockScreenView>,
                             make<DynamicIslandExpandedView>},
        FullPresentationCase{"CountdownUnlocked", ActivityType::countdown, kNowMs - 60'000,
                             make<LockScreenViewUnlocked>, make<DynamicIslandExpandedUnlocked>},
        FullPresentationCase{"RewardsRunning", ActivityType::rewards, kNowMs + 60'000, make<LockScreenRewardsView>,
                             make<RewardsDynamicIslandExpandedView>},
        FullPresentationCase{"RewardsTimeOver", ActivityType::rewards, kNowMs - 60'000,
                             make<LockScreenRewardsTimeIsOverView>, make<RewardsDynamicIslandExpandedTimeIsOverView>}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn::widget
