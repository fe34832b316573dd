// What the widget's presentations hold: every frame a view draws lies inside the region the system
// gives it (inside the margins of the expanded island), and the PNG files it writes, read back, show
// a cover of one colour and both buttons whole, with short texts and with long ones.
#include "tests/support/pictures.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "liveactivity/model/app_group.hpp"
#include "platform/device/device_context.hpp"
#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/core/date.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/foundation/files/device_profile.hpp"
#include "platform/foundation/files/file_manager.hpp"
#include "platform/ui/layout.hpp"
#include "tests/support/image_fixtures.hpp"
#include "tests/support/temp_dir.hpp"
#include "widget/render_activity.hpp"

namespace tarn::widget {
namespace {

namespace fs = std::filesystem;

// The clock is in seconds, while the release times are milliseconds an hour either side of it. For
// example, kInAnHour = (kNow + 3600) × 1000.
constexpr double kNow = 1'700'000'000;
constexpr std::int64_t kInAnHour = 1'700'003'600'000;
constexpr std::int64_t kAnHourAgo = 1'699'996'400'000;
// Pixels per point. Layout checks in Regions work in points; the pixel checks in WidgetPictures
// multiply by this.
constexpr int kScale = static_cast<int>(kPictureScale);

// Short texts, or every text long as real documents carry them: a 120-character title, labels and
// buttons of several lines, a rewards sentence with a line break.
ActivityState activity(ActivityType type, std::int64_t nextReleaseTs, bool longTexts,
                       const std::string& cover) {
    TranslationKeys texts;
    RewardsTranslationKeys rewards;
    std::string title = "The Glass Orchard";
    std::string label = "Continue";
    if (longTexts) {
        title =
            "The Extraordinarily Long and Winding Chronicle of the Glass Orchard Keepers and Their "
            "Seventeen Stolen Winter Harvests";
        // Long texts also set next_chapter_in, so that text is long too, unlike the short case,
        // which leaves it at its default.
        texts.chapter_id =
            "Chapter 12: The night the orchard keepers finally went looking for the missing harvest";
        texts.next_chapter_in = "The next chapter of this long story unlocks in";
        rewards.rewards_chapters = "Read one more chapter\nof this story within the next";
        label = "Continue reading the chapter you left yesterday evening, right where you were";
    }
    // The cover name is passed in: layout tests use cover.jpg, and the picture tests use the
    // magenta.png their SetUp writes.
    return ActivityState(type, SeriesEntry{title, cover, nextReleaseTs, 12, "s-1"},
                         ButtonEntry{std::nullopt, label, "tarn://continue"},
                         ButtonEntry{std::nullopt, label, "tarn://read"},
                         ButtonEntry{std::nullopt, label, "tarn://another"}, texts, rewards);
}

// One layout case: the activity kind, its release time, long or short texts, the presentation, and
// which region the drawn nodes must fit.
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
    // Points the main bundle at the source tree's resources before any view is built.
    void SetUp() override { foundation::Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources"); }
    // Scoped overrides, undone when the fixture is destroyed. The clock returns kNow, the same
    // instant passed to situationOf.
    device::ScopedDeviceContext device_;
    foundation::ScopedClockOverride clock_{[] { return kNow; }};
};

TEST_P(Regions, HoldEverythingTheViewDraws) {
    const RegionCase& c = GetParam();
    const ActivityState state = activity(c.type, c.nextReleaseTs, c.longTexts, "cover.jpg");
    // Builds what the presentation shows for the situation the release time makes at kNow. Going
    // by the case names, a release in an hour is locked, and one an hour ago is unlocked or over.
    const ui::View content =
        presentationView(state, situationOf(state, foundation::Date(kNow)), c.presentation);
    // regionSize picks the canvas for this presentation from the content. The content, wrapped by
    // inRegion, is then laid out at exactly that size.
    const ui::Size canvas = regionSize(c.presentation, content);
    const ui::LayoutNode laidOut = ui::layout(inRegion(c.presentation, content), canvas);

    // The whole canvas by default. For insideMargins cases the canvas is inset by the margin on
    // each side, so a 370-point wide canvas with margin m allows x from m to 370 − m.
    ui::Rect allowed{{0, 0}, canvas};
    if (c.insideMargins) {
        const double margin = kExpandedContentMargin;
        allowed = ui::Rect{{margin, margin}, {canvas.width - 2 * margin, canvas.height - 2 * margin}};
    }
    // What draws: texts, images and backgrounds, and clip shapes, which cut what they hold.
    const auto expectInside = [&](const ui::LayoutNode& node, const auto& self) -> void {
        // A generic lambda cannot name itself, so it receives itself as `self` to recurse. Drawing
        // nodes are recognised only by the start of their description.
        const bool clips = node.description.starts_with("ClipShape(");
        if (clips || node.description.starts_with("Text(") || node.description.starts_with("Image(") ||
            node.description.starts_with("Background(")) {
            // Absorbs rounding in layout arithmetic, so a frame ending at 370.0000001 on a 370
            // bound passes while a real overflow fails.
            constexpr double slack = 1e-6;
            const ui::Rect& f = node.frame;
            EXPECT_TRUE(f.minX() >= allowed.minX() - slack && f.minY() >= allowed.minY() - slack &&
                        f.maxX() <= allowed.maxX() + slack && f.maxY() <= allowed.maxY() + slack)
                << node.description << " at (" << f.minX() << ", " << f.minY() << ") " << f.width() << " x "
                << f.height() << " in " << canvas.width << " x " << canvas.height;
        }
        // Children of a clip are not checked: the clip cuts what they draw, so only its own frame
        // has to fit.
        if (!clips) {
            for (const auto& child : node.children) {
                self(child, self);
            }
        }
    };
    // The island's black fills the picture; what lies on it must keep inside the margins.
    if (c.presentation == Presentation::expanded) {
        // Each direct child is checked with its subtree, and the root frame is left out.
        for (const auto& child : laidOut.children) {
            expectInside(child, expectInside);
        }
    } else {
        // The lock screen is checked from its root, so the root's own frame is held to the canvas
        // too if it draws.
        expectInside(laidOut, expectInside);
    }
    // The first node whose description starts with this prefix is taken as the cover. Its size is
    // compared in points here, not pixels.
    const ui::LayoutNode* cover = laidOut.find("ClipShape(RoundedRectangle(12");
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->frame.size, (ui::Size{51, 81})) << "the cover is whole";
}

// Ten cases. Each case's name becomes the test's suffix, so names stay unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Situations, Regions,
    ::testing::Values(RegionCase{"ExpandedLocked", ActivityType::countdown, kInAnHour, false,
                                 Presentation::expanded, true},
                      RegionCase{"ExpandedUnlocked", ActivityType::countdown, kAnHourAgo, false,
                                 Presentation::expanded, true},
                      // The running rewards view needs more height than the margins leave (its spacers have a
                      // minimum): it reaches into them evenly, still inside the picture.
                      RegionCase{"ExpandedRewardsRunning", ActivityType::rewards, kInAnHour, false,
                                 Presentation::expanded, false},
                      RegionCase{"ExpandedRewardsOver", ActivityType::rewards, kAnHourAgo, false,
                                 Presentation::expanded, true},
                      RegionCase{"ExpandedLockedLongTexts", ActivityType::countdown, kInAnHour, true,
                                 Presentation::expanded, true},
                      RegionCase{"ExpandedRewardsOverLongTexts", ActivityType::rewards, kAnHourAgo, true,
                                 Presentation::expanded, true},
                      RegionCase{"LockScreenLocked", ActivityType::countdown, kInAnHour, false,
                                 Presentation::lockScreen, false},
                      RegionCase{"LockScreenLockedLongTexts", ActivityType::countdown, kInAnHour, true,
                                 Presentation::lockScreen, false},
                      RegionCase{"LockScreenUnlockedLongTexts", ActivityType::countdown, kAnHourAgo, true,
                                 Presentation::lockScreen, false},
                      RegionCase{"LockScreenRewardsLongTexts", ActivityType::rewards, kInAnHour, true,
                                 Presentation::lockScreen, false}),
    [](const auto& p) { return std::string(p.param.name); });

// Builds the locked countdown directly, without situationOf. It checks that the expanded canvas is
// 370 points wide and that the cover's top-left corner sits exactly one margin in from the top and
// the left.
TEST(ExpandedRegion, RaisedCoverSitsOneMarginBelowThePictureTop) {
    // Locals do the fixture's work: device context, resources and clock are set before the view is
    // built, and the scoped ones end with the test.
    const device::ScopedDeviceContext device;
    foundation::Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources");
    foundation::ScopedClockOverride clock{[] { return kNow; }};
    const ActivityState state = activity(ActivityType::countdown, kInAnHour, false, "cover.jpg");
    const ui::View content =
        presentationView(state, ActivitySituation::countdownLocked, Presentation::expanded);
    const ui::Size canvas = regionSize(Presentation::expanded, content);
    EXPECT_EQ(canvas.width, 370);
    const ui::LayoutNode laidOut = ui::layout(inRegion(Presentation::expanded, content), canvas);
    const ui::LayoutNode* cover = laidOut.find("ClipShape(RoundedRectangle(12");
    ASSERT_NE(cover, nullptr);
    // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the cover must land on the
    // margin itself, not merely inside it.
    EXPECT_DOUBLE_EQ(cover->frame.minY(), kExpandedContentMargin);
    EXPECT_DOUBLE_EQ(cover->frame.minX(), kExpandedContentMargin);
}

// One picture case: the activity kind, release time, text length and which written picture to read
// back.
struct PictureCase {
    const char* name;
    ActivityType type;
    std::int64_t nextReleaseTs;
    bool longTexts;
    Presentation presentation;
};

class WidgetPictures : public ::testing::TestWithParam<PictureCase> {
  protected:
    // Makes a fresh device home under the test's folder and points resources at the source tree.
    // It then writes a 600 × 900 PNG whose four quadrants are all magenta into the app-group
    // container, under the name activity() is given.
    void SetUp() override {
        fs::create_directories(scratch_.path() / "home");
        foundation::setDeviceHome(scratch_.path() / "home");
        foundation::Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources");
        const auto container =
            foundation::FileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier(
                appGroupIdentifier());
        ASSERT_TRUE(container);
        const tarn::testing::Quadrants magenta{tarn::testing::kMagenta, tarn::testing::kMagenta,
                                               tarn::testing::kMagenta, tarn::testing::kMagenta};
        // The write result is asserted, so a failed write stops the test here instead of showing
        // up later as a missing cover.
        ASSERT_TRUE(
            tarn::testing::writeQuadrantPNG(fs::path(container->path()) / "magenta.png", 600, 900, magenta));
    }

    // Declared before the scoped overrides, so the folder outlives them and is removed last.
    tarn::testing::TempDir scratch_;
    device::ScopedDeviceContext device_;
    foundation::ScopedClockOverride clock_{[] { return kNow; }};
};

TEST_P(WidgetPictures, ShowTheCoverAndBothButtonsWhole) {
    const PictureCase& c = GetParam();
    // Renders activity a-1 into the test's folder at kNow, and prints the error message if
    // rendering fails.
    const auto written = renderActivity("a-1", activity(c.type, c.nextReleaseTs, c.longTexts, "magenta.png"),
                                        scratch_.path(), foundation::Date(kNow));
    ASSERT_TRUE(written) << written.error().message;
    const auto pixels = tarn::testing::readPNG(picturePath(scratch_.path(), "a-1", c.presentation));
    ASSERT_TRUE(pixels);
    const int width = pixels->width();
    const int height = pixels->height();
    // The expanded island keeps its margins on every side; the card draws to its edges, but what it
    // holds keeps a strip of the card around it.
    const int margin =
        c.presentation == Presentation::expanded ? static_cast<int>(kExpandedContentMargin) * kScale : 1;

    // The box around every opaque pixel accepted as magenta, anywhere in the picture. It must be
    // 51 × 81 points times kScale within 2 pixels, and start no nearer the top-left corner than
    // the margin less one pixel.
    const auto cover = tarn::testing::boxOf(
        *pixels, [](ui::Pixel p) { return p.alpha == 255 && p.red > 240 && p.green < 15 && p.blue > 240; });
    ASSERT_TRUE(cover) << "no cover drawn";
    EXPECT_NEAR(cover->width(), 51 * kScale, 2) << "the cover is whole";
    EXPECT_NEAR(cover->height(), 81 * kScale, 2) << "the cover is whole";
    EXPECT_GE(cover->minY, margin - 1);
    EXPECT_GE(cover->minX, margin - 1);

    // Below the cover: the primary button's green gradient on the left, the secondary's grey (white
    // at 0.2 over the backdrop) on the right.
    const int grey = c.presentation == Presentation::expanded ? 51 : 73;
    // Both buttons are sought only in rows below the cover's bottom, in the left and right halves
    // of the width. The grey 51 is 0.2 × 255, white at 0.2 over the expanded island's black.
    const auto primary =
        tarn::testing::boxOf(*pixels, {0, cover->maxY + 1, width / 2 - 1, height - 1}, [](ui::Pixel p) {
            // Bounds wide enough to take every shade of the primary's green gradient.
            return p.alpha == 255 && p.red < 40 && p.green > 140 && p.blue > 85 && p.blue < 135;
        });
    const auto secondary =
        tarn::testing::boxOf(*pixels, {width / 2, cover->maxY + 1, width - 1, height - 1}, [&](ui::Pixel p) {
            // Each channel may differ from grey by up to 3, allowing for rounding when the colours
            // are blended.
            return p.alpha == 255 && std::abs(p.red - grey) <= 3 && std::abs(p.green - grey) <= 3 &&
                   std::abs(p.blue - grey) <= 3;
        });
    // Each button must be at least 32 points tall less 2 pixels, end above the bottom margin and
    // stay inside the side margins. Lock screen pictures use a 1-pixel margin.
    for (const auto& [name, button] : {std::pair{"primary", primary}, std::pair{"secondary", secondary}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(button) << "the button is not drawn";
        EXPECT_GE(button->height(), 32 * kScale - 2) << "the button is whole";
        EXPECT_LT(button->maxY, height - margin) << "the button ends inside the picture";
        EXPECT_GE(button->minX, margin - 1);
        EXPECT_LT(button->maxX, width - margin);
    }
}

// Six cases cover both presentations with short and long texts, plus a rewards case with long
// texts for each presentation.
INSTANTIATE_TEST_SUITE_P(Presentations, WidgetPictures,
                         ::testing::Values(PictureCase{"Expanded", ActivityType::countdown, kInAnHour, false,
                                                       Presentation::expanded},
                                           PictureCase{"ExpandedLongTexts", ActivityType::countdown,
                                                       kInAnHour, true, Presentation::expanded},
                                           PictureCase{"ExpandedRewardsOverLongTexts", ActivityType::rewards,
                                                       kAnHourAgo, true, Presentation::expanded},
                                           PictureCase{"LockScreen", ActivityType::countdown, kInAnHour,
                                                       false, Presentation::lockScreen},
                                           PictureCase{"LockScreenLongTexts", ActivityType::countdown,
                                                       kInAnHour, true, Presentation::lockScreen},
                                           PictureCase{"LockScreenRewardsLongTexts", ActivityType::rewards,
                                                       kInAnHour, true, Presentation::lockScreen}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tarn::widget
