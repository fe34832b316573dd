// What each presentation draws lies inside the region the system gives it: every laid-out frame of
// the expanded island and of the lock-screen card, with short and with long texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/foundation/bundle.hpp"
#include "platform/foundation/date.hpp"
#include "platform/foundation/device_profile.hpp"
#include "platform/ui/layout.hpp"
#include "widget/render_activity.hpp"

namespace tarn::widget {
namespace {

// A fixed instant in seconds, and the same instant in milliseconds, the unit of release times.
constexpr double kNow = 1'700'000'000;
constexpr std::int64_t kNowMs = 1'700'000'000'000;

// A title much longer than the short case's, to press the layouts with text that will not fit on
// one line.
std::string longTitle() {
    return "The Extraordinarily Long and Winding Chronicle of the Glass Orchard Keepers and Their Seventeen "
           "Stolen Winter Harvests";
}

// With longTexts set, the title, chapter, next-chapter and rewards texts, and every button label
// are replaced by long ones; otherwise the default translation keys and short labels stay. The
// long rewards text holds a newline, so it spans at least two lines.
ActivityState activity(ActivityType type, std::int64_t nextReleaseTs, bool longTexts) {
    TranslationKeys texts;
    RewardsTranslationKeys rewards;
    std::string label = "Continue";
    if (longTexts) {
        texts.chapter_id =
            "Chapter 12: The night the orchard keepers finally went looking for the missing harvest";
        texts.next_chapter_in = "The next chapter of this long story unlocks in";
        rewards.rewards_chapters = "Read one more chapter\nof this story within the next";
        label = "Continue reading the chapter you left yesterday evening, right where you were";
    }
    return ActivityState(
        type,
        SeriesEntry{longTexts ? longTitle() : "The Glass Orchard", "cover.jpg", nextReleaseTs, 3, "s-1"},
        ButtonEntry{std::nullopt, label, "tarn://continue"},
        ButtonEntry{std::nullopt, label, "tarn://unlocked"},
        ButtonEntry{std::nullopt, label, "tarn://another"}, texts, rewards);
}

// One region check: which presentation of which activity, with short or long texts, and whether
// drawn nodes must keep inside the expanded content margin or only inside the whole canvas.
struct RegionCase {
    const char* name;
    ActivityType type;
    std::int64_t nextReleaseTs;
    bool longTexts;
    Presentation presentation;
    bool insideMargins;  // the expanded island's: what the view draws fits them
};

class Regions : public ::testing::TestWithParam<RegionCase> {
  protected:
    void SetUp() override { foundation::Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources"); }
    // A default device profile and a clock pinned at kNow make the region size and the chosen
    // situation the same on every run.
    foundation::ScopedDeviceProfile profile_{foundation::DeviceProfile{}};
    foundation::ScopedClockOverride clock_{[] { return kNow; }};
};

TEST_P(Regions, HoldEverythingTheViewDraws) {
    const RegionCase& c = GetParam();
    const ActivityState state = activity(c.type, c.nextReleaseTs, c.longTexts);
    const ui::View content =
        presentationView(state, situationOf(state, foundation::Date(kNow)), c.presentation);
    // The canvas is the size the region gives this presentation for this content. The content
    // wrapped by inRegion is laid out in it, so every frame is in canvas coordinates.
    const ui::Size canvas = regionSize(c.presentation, content);
    const ui::LayoutNode laidOut = ui::layout(inRegion(c.presentation, content), canvas);

    ui::Rect allowed{{0, 0}, canvas};
    // With margins, the allowed rectangle is inset by kExpandedContentMargin on each side. For the
    // 370-wide expanded canvas and a margin m, it spans m to 370 − m across, and m to height − m
    // down.
    if (c.insideMargins) {
        const double margin = kExpandedContentMargin;
        allowed = ui::Rect{{margin, margin}, {canvas.width - 2 * margin, canvas.height - 2 * margin}};
    }
    // What draws: texts, images and backgrounds, and clip shapes, which cut what they hold.
    const auto expectInside = [&](const ui::LayoutNode& node, const auto& self) -> void {
        const bool clips = node.description.starts_with("ClipShape(");
        if (clips || node.description.starts_with("Text(") || node.description.starts_with("Image(") ||
            node.description.starts_with("Background(")) {
            constexpr double slack = 1e-6;
            const ui::Rect& f = node.frame;
            EXPECT_TRUE(f.minX() >= allowed.minX() - slack && f.minY() >= allowed.minY() - slack &&
                        f.maxX() <= allowed.maxX() + slack && f.maxY() <= allowed.maxY() + slack)
                << node.description << " at (" << f.minX() << ", " << f.minY() << ") " << f.width() << " x "
                << f.height() << " in " << canvas.width << " x " << canvas.height;
        }
        if (!clips) {
            for (const auto& child : node.children) {
                self(child, self);
            }
        }
    };
    // The island's black fills the picture; what lies on it must keep inside the margins.
    if (c.presentation == Presentation::expanded) {
        for (const auto& child : laidOut.children) {
            expectInside(child, expectInside);
        }
    } else {
        expectInside(laidOut, expectInside);
    }
    // Finds the cover by the description prefix of its rounded clip. It must keep its full 51 by
    // 81 size in every case, so long texts never squeeze it.
    const ui::LayoutNode* cover = laidOut.find("ClipShape(RoundedRectangle(12");
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->frame.size, (ui::Size{51, 81})) << "the cover is whole";
}

// One hour after and before kNowMs: a countdown is locked or unlocked, and a rewards activity is
// running or over.
constexpr std::int64_t kLater = kNowMs + 3'600'000;
constexpr std::int64_t kEarlier = kNowMs - 3'600'000;

// Lock-screen rows are checked against the whole canvas only. Expanded rows are checked against
// the margins, except the running rewards view.
INSTANTIATE_TEST_SUITE_P(
    Situations, Regions,
    ::testing::Values(RegionCase{"ExpandedLocked", ActivityType::countdown, kLater, false,
                                 Presentation::expanded, true},
                      RegionCase{"ExpandedUnlocked", ActivityType::countdown, kEarlier, false,
                                 Presentation::expanded, true},
                      // The running rewards view needs more height than the margins leave (its spacers have a
                      // minimum): it reaches into them evenly, still inside the picture.
                      RegionCase{"ExpandedRewardsRunning", ActivityType::rewards, kLater, false,
                                 Presentation::expanded, false},
                      RegionCase{"ExpandedRewardsOver", ActivityType::rewards, kEarlier, false,
                                 Presentation::expanded, true},
                      RegionCase{"ExpandedLockedLongTexts", ActivityType::countdown, kLater, true,
                                 Presentation::expanded, true},
                      RegionCase{"ExpandedRewardsOverLongTexts", ActivityType::rewards, kEarlier, true,
                                 Presentation::expanded, true},
                      RegionCase{"LockScreenLocked", ActivityType::countdown, kLater, false,
                                 Presentation::lockScreen, false},
                      RegionCase{"LockScreenLockedLongTexts", ActivityType::countdown, kLater, true,
                                 Presentation::lockScreen, false},
                      RegionCase{"LockScreenUnlockedLongTexts", ActivityType::countdown, kEarlier, true,
                                 Presentation::lockScreen, false},
                      RegionCase{"LockScreenRewardsLongTexts", ActivityType::rewards, kLater, true,
                                 Presentation::lockScreen, false}),
    [](const auto& p) { return std::string(p.param.name); });

// For the locked countdown, the expanded canvas is 370 points wide, and the cover's top-left
// corner sits exactly one margin in from the canvas's top and left edges.
TEST(ExpandedRegion, RaisedCoverSitsOneMarginBelowThePictureTop) {
    foundation::Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources");
    foundation::ScopedDeviceProfile profile{foundation::DeviceProfile{}};
    foundation::ScopedClockOverride clock{[] { return kNow; }};
    const ActivityState state = activity(ActivityType::countdown, kLater, false);
    const ui::View content =
        presentationView(state, ActivitySituation::countdownLocked, Presentation::expanded);
    const ui::Size canvas = regionSize(Presentation::expanded, content);
    EXPECT_EQ(canvas.width, 370);
    const ui::LayoutNode laidOut = ui::layout(inRegion(Presentation::expanded, content), canvas);
    const ui::LayoutNode* cover = laidOut.find("ClipShape(RoundedRectangle(12");
    ASSERT_NE(cover, nullptr);
    EXPECT_DOUBLE_EQ(cover->frame.minY(), kExpandedContentMargin);
    EXPECT_DOUBLE_EQ(cover->frame.minX(), kExpandedContentMargin);
}

}  // namespace
}  // namespace tarn::widget
