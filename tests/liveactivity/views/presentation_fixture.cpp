#include "presentation_fixture.hpp"

#include <cmath>
#include <cstdlib>

#include "liveactivity/model/hex_color.hpp"
#include "liveactivity/model/app_group.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/device_home.hpp"
#include "platform/foundation/file_manager.hpp"
#include "tests/platform/ui/test_images.hpp"

namespace tarn::testing {

PresentationTest::PresentationTest() {
    foundation::setDeviceHome(home_.path());
    foundation::Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources");
    setSystemVersion("17.0");
}

PresentationTest::~PresentationTest() { foundation::setDeviceHome({}); }

void PresentationTest::setSystemVersion(std::string version) {
    profile_.reset();
    profile_.emplace(foundation::DeviceProfile{.systemVersion = std::move(version)});
}

std::filesystem::path PresentationTest::container() const {
    const auto& fileManager = foundation::FileManager::defaultManager();
    const auto url = fileManager.containerURLForSecurityApplicationGroupIdentifier(appGroupIdentifier());
    EXPECT_TRUE(url) << "the repository's main bundle is entitled to " << appGroupIdentifier();
    return url ? std::filesystem::path(url->path()) : home_.path();
}

std::filesystem::path PresentationTest::writeCover(const std::string& name, int width, int height, ui::Color left,
                                                   ui::Color right) {
    return ui::testing::writeTwoColorPNG(container() / name, width, height, left, right);
}

ui::PixelBuffer PresentationTest::snapshot(const ui::View& view, ui::Size size, std::string_view name,
                                           Backdrop backdrop) const {
    const auto filling = [](const ui::View& content, ui::Color color) {
        return ui::VStack({content})
            .frame(ui::FlexibleFrame{.maxWidth = ui::infinity, .maxHeight = ui::infinity})
            .background(color);
    };
    ui::View drawn = view;
    switch (backdrop) {
        case Backdrop::card:
            drawn = filling(view.padding(ui::Edge::horizontal, 11), colorFromHex("#1B1B1C"));
            break;
        case Backdrop::black: drawn = filling(view, ui::Color::black()); break;
        case Backdrop::none: break;
    }
    ui::PixelBuffer pixels = ui::render(drawn, size);
    if (const char* folder = std::getenv("TARN_VIEW_SNAPSHOTS")) {
        const auto written = pixels.writePNG(std::filesystem::path(folder) / (std::string(name) + ".png"));
        EXPECT_TRUE(written) << written.error().message;
    }
    return pixels;
}

ui::Pixel pixelAtPoint(const ui::PixelBuffer& pixels, double x, double y) {
    return pixels.pixel(static_cast<int>(std::floor(x * 3)), static_cast<int>(std::floor(y * 3)));
}

::testing::AssertionResult near(ui::Pixel actual, ui::Pixel expected, int tolerance) {
    const auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.red, expected.red) || off(actual.green, expected.green) || off(actual.blue, expected.blue) ||
        off(actual.alpha, expected.alpha)) {
        return ::testing::AssertionFailure() << "pixel (" << int(actual.red) << ", " << int(actual.green) << ", "
                                             << int(actual.blue) << ", " << int(actual.alpha) << ") instead of ("
                                             << int(expected.red) << ", " << int(expected.green) << ", "
                                             << int(expected.blue) << ", " << int(expected.alpha) << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace tarn::testing
