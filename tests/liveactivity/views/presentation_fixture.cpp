/*
 * Implements the shared fixture for presentation tests. The constructor points the device's home
 * at a temporary folder and the main bundle at the repository's resources, and sets system version
 * 17.0. Helpers write covers into the app-group container, draw views on an optional backdrop, and
 * either keep the result as PNG snapshots or compare it with committed reference pictures. Pixel
 * helpers read rendered buffers by point and compare pixels channel by channel.
 */
#include "presentation_fixture.hpp"

#include <cmath>
#include <cstdlib>

#include "liveactivity/model/app_group.hpp"
#include "liveactivity/model/hex_color.hpp"
#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/foundation/files/file_manager.hpp"
#include "tests/support/test_images.hpp"
#include "tests/support/pictures.hpp"

namespace tarn::testing {

PresentationTest::PresentationTest() {
    foundation::setDeviceHome(home_.path());
    foundation::Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources");
    setSystemVersion("17.0");
}

PresentationTest::~PresentationTest() = default;

void PresentationTest::setSystemVersion(std::string version) {
    // A failing ASSERT_TRUE only leaves this helper; the failure is recorded and the calling test
    // goes on.
    ASSERT_TRUE(foundation::setCurrentDeviceProfile(foundation::DeviceProfile{.systemVersion = std::move(version)}));
}

std::filesystem::path PresentationTest::container() const {
    const auto& fileManager = foundation::FileManager::defaultManager();
    const auto url = fileManager.containerURLForSecurityApplicationGroupIdentifier(appGroupIdentifier());
    EXPECT_TRUE(url) << "the repository's main bundle is entitled to " << appGroupIdentifier();
    // When no container URL comes back, a failure is recorded and the temporary home is used
    // instead, so covers still land inside this test's folder.
    return url ? std::filesystem::path(url->path()) : home_.path();
}

std::filesystem::path PresentationTest::writeCover(const std::string& name, int width, int height,
                                                   ui::Color left, ui::Color right) {
    // The cover is written under `name` inside container(), left half in `left` and right half in
    // `right`.
    return writeTwoColorPNG(container() / name, width, height, left, right);
}

namespace {

ui::View onBackdrop(const ui::View& view, Backdrop backdrop) {
    // The VStack with unlimited maximum width and height stretches the colour over the whole
    // canvas rather than only the content.
    const auto filling = [](const ui::View& content, ui::Color color) {
        return ui::VStack({content})
            .frame(ui::FlexibleFrame{.maxWidth = ui::infinity, .maxHeight = ui::infinity})
            .background(color);
    };
    switch (backdrop) {
        case Backdrop::card:
            // The card backdrop adds the card's 11 points of side padding and its #1B1B1C colour.
            return filling(view.padding(ui::Edge::horizontal, 11), colorFromHex("#1B1B1C"));
        case Backdrop::black:
            return filling(view, ui::Color::black());
        case Backdrop::none:
            break;
    }
    // Backdrop::none leaves the view as it is.
    return view;
}

}  // namespace

ui::PixelBuffer PresentationTest::snapshot(const ui::View& view, ui::Size size, std::string_view name,
                                           Backdrop backdrop) const {
    // Rendered at the default scale, which pixelAtPoint takes to be 3.
    ui::PixelBuffer pixels = ui::render(onBackdrop(view, backdrop), size);
    // The PNG is written only when the variable names a folder; a failed write fails the test
    // without stopping it.
    if (const char* folder = std::getenv("TARN_VIEW_SNAPSHOTS")) {
        const auto written = pixels.writePNG(std::filesystem::path(folder) / (std::string(name) + ".png"));
        EXPECT_TRUE(written) << written.error().message;
    }
    return pixels;
}

void PresentationTest::expectLooksLikeReference(const ui::View& view, ui::Size size, std::string_view name,
                                                Backdrop backdrop) const {
    const ui::PixelBuffer pixels =
        ui::render(onBackdrop(view, backdrop), size, ui::RenderOptions{.scale = 1});
    const std::string file = std::string(name) + ".png";
    const std::filesystem::path reference =
        std::filesystem::path(TARN_SOURCE_DIR) / "tests/liveactivity/views/reference_pictures" / file;
    const std::optional<ui::PixelBuffer> expected = readPNG(reference);
    // compare is given a channel threshold of 40; with no reference picture a default-constructed
    // difference stands in, and the message below reports the missing file.
    const PictureDifference difference = expected ? compare(pixels, *expected, 40) : PictureDifference{};
    // Passes with up to 0.5 % of pixels differing, for example 291 of the 58,240 pixels of a 364 ×
    // 160 picture.
    if (difference.sameSize && difference.differingShare <= 0.005) {
        return;
    }
    // The picture drawn now goes into reference-pictures-actual under the working directory,
    // created if absent, to be inspected or copied over the reference.
    const std::filesystem::path actual = std::filesystem::current_path() / "reference-pictures-actual" / file;
    std::filesystem::create_directories(actual.parent_path());
    const auto written = pixels.writePNG(actual);
    // The reason is chosen in order: missing reference, different size, then the share of
    // differing pixels as a percentage.
    ADD_FAILURE() << name << ": "
                  << (!expected              ? "no reference picture " + reference.string()
                      : !difference.sameSize ? "not the size of " + reference.string()
                                             : std::to_string(difference.differingShare * 100) +
                                                   " % of the pixels differ from " + reference.string())
                  << "; drawn now: " << (written ? actual.string() : written.error().message);
}

ui::Pixel pixelAtPoint(const ui::PixelBuffer& pixels, double x, double y) {
    // Points are multiplied by 3 and floored, so (1, 0.5) reads pixel (3, 1).
    return pixels.pixel(static_cast<int>(std::floor(x * 3)), static_cast<int>(std::floor(y * 3)));
}

::testing::AssertionResult near(ui::Pixel actual, ui::Pixel expected, int tolerance) {
    // A channel fails only when it differs by more than the tolerance; a difference equal to it
    // passes.
    const auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.red, expected.red) || off(actual.green, expected.green) ||
        off(actual.blue, expected.blue) || off(actual.alpha, expected.alpha)) {
        // The int casts print each channel as a number.
        return ::testing::AssertionFailure()
               << "pixel (" << int(actual.red) << ", " << int(actual.green) << ", " << int(actual.blue)
               << ", " << int(actual.alpha) << ") instead of (" << int(expected.red) << ", "
               << int(expected.green) << ", " << int(expected.blue) << ", " << int(expected.alpha) << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace tarn::testing
