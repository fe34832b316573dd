// What the real tarn-widget's pictures hold for the covers a reading app meets: the cover upright and
// filling its frame, or the logo exactly as for a missing file, within the widget's memory budget.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "liveactivity/model/activity_state_json.hpp"
#include "liveactivity/model/app_group.hpp"
#include "liveactivity/model/time_helpers.hpp"
#include "platform/foundation/core/date.hpp"
#include "tests/support/image_fixtures.hpp"
#include "tests/support/pictures.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/widget/widget_run.hpp"

namespace tarn::widget {
namespace {

namespace fs = std::filesystem;
using tarn::testing::kBlue;
using tarn::testing::kFourColours;
using tarn::testing::kMagenta;
using tarn::testing::kRed;
using tarn::testing::kYellow;
using tarn::testing::Quadrants;
using tarn::testing::RGBA;
using testing::Peak;

// A countdown after its unlock: its lock-screen card has the cover and no live timer, so two runs
// draw the same picture.
std::string unlockedCountdown(const std::string& cover) {
    const std::int64_t hourAgo = unixMilliseconds(foundation::Date::now()) - 3'600'000;
    return encodeActivityState(ActivityState(
        ActivityType::countdown, SeriesEntry{"The Glass Orchard", cover, hourAgo, 3, "s-1"},
        ButtonEntry{std::nullopt, "Continue", "tarn://continue"},
        ButtonEntry{std::nullopt, "Read", "tarn://read"},
        ButtonEntry{std::nullopt, "Another", "tarn://another"}, TranslationKeys{}, RewardsTranslationKeys{}));
}

// Where a colour lies in a picture: how many pixels have it, and their mean position.
struct Spot {
    int count = 0;
    double x = 0;
    double y = 0;
};

Spot spotOf(const ui::PixelBuffer& pixels, RGBA colour) {
    Spot spot;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const ui::Pixel p = pixels.pixel(x, y);
            constexpr int tolerance = 40;  // JPEG's rounding
            if (p.alpha == 255 && std::abs(p.red - colour.red) <= tolerance &&
                std::abs(p.green - colour.green) <= tolerance &&
                std::abs(p.blue - colour.blue) <= tolerance) {
                ++spot.count;
                spot.x += x;
                spot.y += y;
            }
        }
    }
    if (spot.count > 0) {
        spot.x /= spot.count;
        spot.y /= spot.count;
    }
    return spot;
}

class WidgetCovers : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(container()); }

    fs::path home() const { return scratch_.path() / "home"; }
    fs::path container() const { return home() / "AppGroups" / appGroupIdentifier(); }

    // Runs tarn-widget on the unlocked countdown whose cover is the container's `cover`, and gives its
    // lock-screen picture; `peakKilobytes`, when given, gets the process's peak resident memory.
    std::optional<ui::PixelBuffer> lockScreenWith(const std::string& cover, long* peakKilobytes = nullptr) {
        const std::string id = "run" + std::to_string(++runs_);
        const fs::path document = scratch_.path() / (id + ".json");
        std::ofstream(document) << unlockedCountdown(cover);
        const fs::path out = scratch_.path() / "pictures";
        const auto run = testing::runProgram(
            {"--home", home().string(), "--out", out.string(), "--document", document.string()},
            scratch_.path(), peakKilobytes != nullptr ? Peak::measure : Peak::ignore);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (peakKilobytes != nullptr) {
            *peakKilobytes = run.peakKilobytes;
        }
        return tarn::testing::readPNG(out / (id + "-lock-screen.png"));
    }

    tarn::testing::TempDir scratch_;
    int runs_ = 0;
};

struct CoverCase {
    const char* name;
    std::function<void(const fs::path&)> write;
    std::optional<Quadrants> upright;  // the quadrants the cover shows; nothing: the logo
};

class CoverPictures : public WidgetCovers, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(CoverPictures, ShowTheCoverUprightOrTheLogoAsForAMissingFile) {
    const CoverCase& c = GetParam();
    c.write(container() / "cover");
    const auto picture = lockScreenWith("cover");
    ASSERT_TRUE(picture);
    if (!c.upright) {
        const auto missing = lockScreenWith("no-such-cover");
        ASSERT_TRUE(missing);
        EXPECT_TRUE(testing::samePixels(*picture, *missing)) << "the logo, exactly as for a missing cover";
        return;
    }
    // Each quadrant is a patch of some thousand pixels (the frame is 153 × 243 pixels), in its place.
    const Spot topLeft = spotOf(*picture, c.upright->topLeft);
    const Spot topRight = spotOf(*picture, c.upright->topRight);
    const Spot bottomLeft = spotOf(*picture, c.upright->bottomLeft);
    const Spot bottomRight = spotOf(*picture, c.upright->bottomRight);
    for (const Spot& spot : {topLeft, topRight, bottomLeft, bottomRight}) {
        EXPECT_GT(spot.count, 2000);
    }
    EXPECT_LT(topLeft.x, topRight.x);
    EXPECT_LT(bottomLeft.x, bottomRight.x);
    EXPECT_LT(topLeft.y, bottomLeft.y);
    EXPECT_LT(topRight.y, bottomRight.y);
}

void writePNG(const fs::path& file, int width, int height) {
    ASSERT_TRUE(tarn::testing::writeQuadrantPNG(file, width, height, kFourColours));
}

INSTANTIATE_TEST_SUITE_P(
    Covers, CoverPictures,
    ::testing::Values(
        CoverCase{"PhoneSizedPNG", [](const fs::path& f) { writePNG(f, 600, 900); }, kFourColours},
        // Stored landscape, to be turned 90° clockwise: upright a portrait cover.
        CoverCase{"RotatedJPEG",
                  [](const fs::path& f) {
                      ASSERT_TRUE(tarn::testing::writeQuadrantJPEG(
                          f, 144, 96, kFourColours, {.progressive = false, .exifOrientation = 6}));
                  },
                  Quadrants{kBlue, kRed, kYellow, kMagenta}},
        CoverCase{"HugePNG", [](const fs::path& f) { writePNG(f, 8000, 8000); }, kFourColours},
        CoverCase{"DamagedPNG",
                  [](const fs::path& f) {
                      writePNG(f, 600, 900);
                      tarn::testing::truncateFile(f, tarn::testing::pngImageDataOffset(f) + 100);
                  },
                  std::nullopt},
        CoverCase{"DamagedJPEG",
                  [](const fs::path& f) {
                      ASSERT_TRUE(tarn::testing::writeQuadrantJPEG(f, 600, 900, kFourColours));
                      tarn::testing::truncateFile(f, tarn::testing::jpegScanDataOffset(f) + 1000);
                  },
                  std::nullopt},
        CoverCase{"SVG",
                  [](const fs::path& f) {
                      std::ofstream(f)
                          << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"900\">"
                             "<rect width=\"600\" height=\"900\" fill=\"#FF0000\"/></svg>\n";
                  },
                  std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WidgetCovers, AHugePNGCostsTheProcessNoMoreMemoryThanAPhoneSizedOne) {
    writePNG(container() / "phone.png", 600, 900);
    writePNG(container() / "huge.png", 8000, 8000);
    long phonePeak = 0;
    long hugePeak = 0;
    ASSERT_TRUE(lockScreenWith("phone.png", &phonePeak));
    ASSERT_TRUE(lockScreenWith("huge.png", &hugePeak));
    ASSERT_GT(phonePeak, 0);
    // Decoded whole, the cover alone would take 256 MB; streamed, it takes a few rows.
    EXPECT_LT(hugePeak, phonePeak + 16 * 1024) << "peak " << hugePeak << " kB against " << phonePeak << " kB";
}

}  // namespace
}  // namespace tarn::widget
