#pragma once
// What the presentation's tests share: a device of their own (a temporary home with the app-group
// container, the repository's main bundle, a fixed clock, a system version), covers written into the
// container, snapshots of rendered views (set TARN_VIEW_SNAPSHOTS to a folder to keep the PNGs), and
// the committed reference pictures that views must look like.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/device_context.hpp"
#include "platform/foundation/core/date.hpp"
#include "platform/foundation/files/device_profile.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/render.hpp"
#include "tests/support/temp_dir.hpp"

namespace tarn::testing {

// The fixed instant of every presentation test, in seconds and in Unix milliseconds.
inline constexpr double kNowSeconds = 1'700'000'000;
inline constexpr std::int64_t kNowMs = 1'700'000'000'000;

// What a snapshot is drawn on: the lock-screen card's colour (with its 11 points of side padding),
// the Dynamic Island's black, or nothing (a transparent canvas, for views that draw their own).
enum class Backdrop { card, black, none };

class PresentationTest : public ::testing::Test {
  protected:
    PresentationTest();
    ~PresentationTest() override;

    // Makes `version` the device's system version for the rest of the test.
    void setSystemVersion(std::string version);

    // The app-group container of the build's group in this test's device home.
    std::filesystem::path container() const;
    // A PNG cover in the container: left half `left`, right half `right`.
    std::filesystem::path writeCover(const std::string& name, int width, int height, ui::Color left,
                                     ui::Color right);

    // Renders `view` in a canvas of `size` on `backdrop`, writes the PNG when TARN_VIEW_SNAPSHOTS is
    // set, and gives the pixels.
    ui::PixelBuffer snapshot(const ui::View& view, ui::Size size, std::string_view name,
                             Backdrop backdrop = Backdrop::card) const;

    // Drawn as `snapshot` draws it but at one pixel a point, `view` must look like the picture
    // reference_pictures/<name>.png beside this file: no more than 0.5 % of the pixels may differ by
    // more than 40 in a channel (antialiased edges and scaled covers round differently). A missing or
    // different reference fails the test and leaves the picture drawn in reference-pictures-actual/ in
    // the test's working folder: look at it, and copy it over the reference when the change is meant.
    void expectLooksLikeReference(const ui::View& view, ui::Size size, std::string_view name,
                                  Backdrop backdrop = Backdrop::card) const;

    device::ScopedDeviceContext device_;
    TempDir home_;
    foundation::ScopedClockOverride clock_{[] { return kNowSeconds; }};
};

// The pixel at (x, y) points of a buffer rendered at the default scale of 3.
ui::Pixel pixelAtPoint(const ui::PixelBuffer& pixels, double x, double y);

// Channels may differ by rounding in cairo's blending.
::testing::AssertionResult near(ui::Pixel actual, ui::Pixel expected, int tolerance = 3);

}  // namespace tarn::testing
