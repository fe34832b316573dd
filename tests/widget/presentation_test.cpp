#include "widget/presentation.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/foundation/bundle.hpp"
#include "platform/foundation/device_profile.hpp"

namespace tarn::widget {
namespace {

constexpr double kNow = 1'700'000'000;
constexpr std::int64_t kNowMs = 1'700'000'000'000;

ActivityState activity(ActivityType type, std::int64_t nextReleaseTs) {
    return ActivityState(type, SeriesEntry{"The Glass Orchard", "cover.jpg", nextReleaseTs, 3, "s-1"},
                         ButtonEntry{std::nullopt, "Continue", "tarn://continue"},
                         ButtonEntry{std::nullopt, "Read now", "tarn://unlocked"},
                         ButtonEntry{std::nullopt, "Another", "tarn://another"}, TranslationKeys{},
                         RewardsTranslationKeys{});
}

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
    foundation::ScopedDeviceProfile profile_{foundation::DeviceProfile{}};
};

TEST_P(Situations, ChooseTheViewsByKindAndTime) {
    const SituationCase& c = GetParam();
    const ActivityState state = activity(c.type, c.nextReleaseTs);
    EXPECT_EQ(situationOf(state, foundation::Date(kNow)), c.situation);

    const std::string outline = presentationView(state, c.situation, Presentation::compactTrailing).outline();
    EXPECT_EQ(outline.substr(0, outline.find('\n')), c.compactTrailingTop);
}

const char* const kCountdown = "Frame(width: 61, height: nil, alignment: center)";
const char* const kContinueLink = "Link(\"tarn://continue\")";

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

TEST(CompactReadLinks, RewardsLabelIsTheSmallerOne) {
    foundation::ScopedDeviceProfile profile{foundation::DeviceProfile{}};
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
