// What the widget's pictures hold, read back from the PNG files it writes: a cover of one colour found
// whole inside the picture, and both buttons whole below it, with short and long texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "liveactivity/model/app_group.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/date.hpp"
#include "platform/foundation/device_home.hpp"
#include "platform/foundation/device_profile.hpp"
#include "platform/foundation/file_manager.hpp"
#include "tests/platform/ui/picture_files.hpp"
#include "tests/platform/ui/test_images.hpp"
#include "tests/support/temp_dir.hpp"
#include "widget/render_activity.hpp"

namespace tarn::widget {
namespace {

namespace fs = std::filesystem;

// The test clock is in seconds, while release times are in milliseconds. So kInAnHour is (kNow +
// 3600) × 1000 and kAnHourAgo is (kNow − 3600) × 1000.
constexpr double kNow = 1'700'000'000;
constexpr std::int64_t kInAnHour = 1'700'003'600'000;
constexpr std::int64_t kAnHourAgo = 1'699'996'400'000;
// Pixels per point of the written pictures. Sizes in points, such as the 51 × 81 cover or the
// 32-point button, are multiplied by it before they are compared with pixels.
constexpr int kScale = static_cast<int>(kPictureScale);

// The cover's single colour, which the cover predicate below picks out as red and blue above 240
// and green below 15.
const ui::Color kMagenta = ui::Color::sRGB(1, 0, 1);

// Short texts, or with `longTexts` a long title, chapter label, two-line rewards sentence and long
// button labels, so layouts that must grow are exercised. All three buttons share one label.
ActivityState activity(ActivityType type, std::int64_t nextReleaseTs, bool longTexts) {
    TranslationKeys texts;
    RewardsTranslationKeys rewards;
    std::string title = "The Glass Orchard";
    std::string label = "Continue";
    if (longTexts) {
        title =
            "The Extraordinarily Long and Winding Chronicle of the Glass Orchard Keepers and Their "
            "Seventeen Stolen Winter Harvests";
        texts.chapter_id = "Chapter 12: The night the orchard keepers finally went looking for the harvest";
        rewards.rewards_chapters = "Read one more chapter\nof this story within the next";
        label = "Continue reading the chapter you left yesterday evening, right where you were";
    }
    // The cover name matches the file that SetUp writes into the app-group container.
    return ActivityState(type, SeriesEntry{title, "magenta.png", nextReleaseTs, 12, "s-1"},
                         ButtonEntry{std::nullopt, label, "tarn://continue"},
                         ButtonEntry{std::nullopt, label, "tarn://read"},
                         ButtonEntry{std::nullopt, label, "tarn://another"}, texts, rewards);
}

// One picture case: the activity kind, its next release time, whether texts are long, and which
// written picture is read back.
struct PictureCase {
    const char* name;
    ActivityType type;
    std::int64_t nextReleaseTs;
    bool longTexts;
    Presentation presentation;
};

class WidgetPictures : public ::testing::TestWithParam<PictureCase> {
  protected:
    // Gives each test a fresh device home inside its own folder and puts the all-magenta cover
    // into the app-group container. A failed ASSERT here ends SetUp, and gtest then skips the test
    // body.
    void SetUp() override {
        fs::create_directories(scratch_.path() / "home");
        foundation::setDeviceHome(scratch_.path() / "home");
        foundation::Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources");
        const auto container =
            foundation::FileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier(
                appGroupIdentifier());
        ASSERT_TRUE(container);
        ui::testing::writeTwoColorPNG(fs::path(container->path()) / "magenta.png", 600, 900, kMagenta,
                                      kMagenta);
    }
    // Clears the device home set in SetUp before scratch_, declared first and so destroyed last,
    // removes the folder.
    void TearDown() override { foundation::setDeviceHome({}); }

    tarn::testing::TempDir scratch_;
    foundation::ScopedDeviceProfile profile_{foundation::DeviceProfile{}};
    // Pins the clock to kNow, the same instant passed to renderActivity, so the pictures do not
    // depend on the real time.
    foundation::ScopedClockOverride clock_{[] { return kNow; }};
};

TEST_P(WidgetPictures, ShowTheCoverAndBothButtonsWhole) {
    const PictureCase& c = GetParam();
    const auto written = renderActivity("a-1", activity(c.type, c.nextReleaseTs, c.longTexts),
                                        scratch_.path(), foundation::Date(kNow));
    ASSERT_TRUE(written) << written.error().message;
    // renderActivity wrote under scratch_, and picturePath is given the same folder, the same id
    // and the case's presentation.
    const auto pixels = ui::testing::readPNG(picturePath(scratch_.path(), "a-1", c.presentation));
    ASSERT_TRUE(pixels);
    const int width = pixels->width();
    const int height = pixels->height();
    // The expanded island keeps its margins on every side; the card draws to its edges, but what it
    // holds keeps a strip of the card around it.
    const int margin =
        c.presentation == Presentation::expanded ? static_cast<int>(kExpandedContentMargin) * kScale : 1;

    // The box boxOf returns around the opaque pixels accepted as magenta, searched over the whole
    // picture. A cover cut by an edge or clip would fall short of 51 × 81 points times kScale by
    // more than 2 pixels.
    const auto cover = ui::testing::boxOf(
        *pixels, [](ui::Pixel p) { return p.alpha == 255 && p.red > 240 && p.green < 15 && p.blue > 240; });
    ASSERT_TRUE(cover) << "no cover drawn";
    EXPECT_NEAR(cover->width(), 51 * kScale, 2) << "the cover is whole";
    EXPECT_NEAR(cover->height(), 81 * kScale, 2) << "the cover is whole";
    EXPECT_GE(cover->minY, margin - 1);
    EXPECT_GE(cover->minX, margin - 1);

    // Below the cover: the primary button's green gradient on the left, the secondary's grey (white
    // at 0.2 over the backdrop) on the right.
    const int grey = c.presentation == Presentation::expanded ? 51 : 73;
    // The rows start one below the cover, and the width is split. For a picture 1000 pixels wide,
    // the primary is sought in columns 0–499 and the secondary in 500–999.
    const auto primary =
        ui::testing::boxOf(*pixels, {0, cover->maxY + 1, width / 2 - 1, height - 1}, [](ui::Pixel p) {
            return p.alpha == 255 && p.red < 40 && p.green > 140 && p.blue > 85 && p.blue < 135;
        });
    const auto secondary =
        ui::testing::boxOf(*pixels, {width / 2, cover->maxY + 1, width - 1, height - 1}, [&](ui::Pixel p) {
            return p.alpha == 255 && std::abs(p.red - grey) <= 3 && std::abs(p.green - grey) <= 3 &&
                   std::abs(p.blue - grey) <= 3;
        });
    // Each button must be at least 32 points tall less 2 pixels, and must stay inside the margin
    // at the bottom and both sides. SCOPED_TRACE tags any failure with the button's name.
    for (const auto& [name, button] : {std::pair{"primary", primary}, std::pair{"secondary", secondary}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(button) << "the button is not drawn";
        EXPECT_GE(button->height(), 32 * kScale - 2) << "the button is whole";
        EXPECT_LT(button->maxY, height - margin) << "the button ends inside the picture";
        EXPECT_GE(button->minX, margin - 1);
        EXPECT_LT(button->maxX, width - margin);
    }
}

// Each case's name becomes the test's suffix, so names must stay unique and use only letters,
// digits and underscores.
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
