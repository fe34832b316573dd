/*
 * Renders view trees to pixel buffers and probes single pixels, or counts pixels, for colour,
 * clipping and transparency. Without options a buffer has three pixels per point, so a 20 × 10
 * canvas yields 60 × 30 pixels and a point coordinate p is probed at pixel 3p. One test renders a
 * tree it has already laid out and checked. The image tests read PNGs written into a temporary
 * folder, including one replaced and then removed between renders.
 */
#include "platform/ui/render.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/test_images.hpp"

namespace ui {
namespace {

View box(double width, double height) { return Spacer(0).frame({.width = width, .height = height}); }

// Channels may differ by rounding in cairo's blending and gradient interpolation.
::testing::AssertionResult near(Pixel actual, Pixel expected, int tolerance = 2) {
    const auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    // Fails if any of the four channels, alpha included, is off by more than the tolerance. The
    // message shows the actual pixel.
    if (off(actual.red, expected.red) || off(actual.green, expected.green) || off(actual.blue, expected.blue) ||
        off(actual.alpha, expected.alpha)) {
        return ::testing::AssertionFailure() << "pixel (" << int(actual.red) << ", " << int(actual.green) << ", "
                                             << int(actual.blue) << ", " << int(actual.alpha) << ")";
    }
    return ::testing::AssertionSuccess();
}

TEST(Render, FillsABackgroundColourAtTheScale) {
    // The 10-point box is centred in the 20-point canvas, from point 5 to 15, which is pixel 15 to
    // 45. Pixel (30, 15) is its middle and (5, 15) lies left of it. 0.2, 0.4 and 0.6 of 255 are
    // 51, 102 and 153.
    const PixelBuffer pixels = render(box(10, 10).background(Color::sRGB(0.2, 0.4, 0.6)), {20, 10});
    EXPECT_EQ(pixels.width(), 60);
    EXPECT_EQ(pixels.height(), 30);
    EXPECT_TRUE(near(pixels.pixel(30, 15), Pixel{51, 102, 153, 255}));
    EXPECT_EQ(pixels.pixel(5, 15).alpha, 0) << "the canvas around the view stays transparent";
}

TEST(Render, DrawsBothEndsOfAGradient) {
    const LinearGradient gradient{{Color::sRGB(0x1B / 255.0, 0x98 / 255.0, 0x5E / 255.0),
                                   Color::sRGB(0x21 / 255.0, 0xD0 / 255.0, 0x7E / 255.0)},
                                  UnitPoint::top,
                                  UnitPoint::bottom};
    const PixelBuffer pixels = render(box(10, 100).background(gradient), {10, 100});
    EXPECT_TRUE(near(pixels.pixel(15, 0), Pixel{0x1B, 0x98, 0x5E, 255}));
    EXPECT_TRUE(near(pixels.pixel(15, 299), Pixel{0x21, 0xD0, 0x7E, 255}));
    // The gradient spans 300 pixel rows: row 0 holds the start colour, row 299 the end colour, and
    // row 150 about their average. For example, red is (0x1B + 0x21) / 2 = 0x1E.
    EXPECT_TRUE(near(pixels.pixel(15, 150), Pixel{0x1E, 0xB4, 0x6E, 255}));
}

TEST(Render, LeavesAClippedCornerTransparent) {
    // The 50-point corner is limited to half of 32, which is 16 points or 48 pixels.
    const View button = box(100, 32).background(Color::white()).clipShape(RoundedRectangle{.cornerSize = {50, 50}});
    const PixelBuffer pixels = render(button, {100, 32});
    EXPECT_EQ(pixels.pixel(0, 0).alpha, 0);
    EXPECT_EQ(pixels.pixel(299, 95).alpha, 0);
    // Pixel (6, 6) is about 59 pixels from the corner circle's centre at (48, 48), beyond its
    // 48-pixel radius.
    EXPECT_EQ(pixels.pixel(6, 6).alpha, 0) << "corners limited to half the height: fully rounded ends";
    EXPECT_TRUE(near(pixels.pixel(150, 48), Pixel{255, 255, 255, 255}));
    EXPECT_TRUE(near(pixels.pixel(150, 0), Pixel{255, 255, 255, 255})) << "the straight top edge is kept";
}

// Counts the opaque pixels of a region that have exactly the expected colour.
int countOpaque(const PixelBuffer& pixels, int x0, int x1, Pixel colour) {
    int count = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        // Scans columns from x0 up to but not including x1, over every row. Equality includes
        // alpha, so antialiased edge pixels are not counted.
        for (int x = x0; x < x1; ++x) {
            count += pixels.pixel(x, y) == colour;
        }
    }
    return count;
}

TEST(Render, DrawsTextInItsColourAndArgumentsInTheirOwn) {
    // Both arguments are the same word, so the halves differ only in colour. The first argument
    // carries its own green; the second has none and takes the text's blue.
    const View sentence =
        Text(LocalizedStringKey("%@ %@"), {TextArgument{"HHHH", Color::sRGB(0, 1, 0)}, TextArgument{"HHHH"}})
            .font(Font::system(30, Font::Weight::bold))
            .foregroundColor(Color::sRGB(0, 0, 1));
    const LayoutNode laidOut = layout(sentence, {300, 50});
    ASSERT_EQ(laidOut.find("Text(")->text(), "HHHH HHHH");
    const PixelBuffer pixels = render(laidOut, {300, 50});
    // The text's horizontal middle in points, times three for pixels, splits the two words.
    const int middle = static_cast<int>((laidOut.frame.minX() + laidOut.frame.width() / 2) * 3);
    EXPECT_GT(countOpaque(pixels, 0, middle, Pixel{0, 255, 0, 255}), 100);
    EXPECT_EQ(countOpaque(pixels, 0, middle, Pixel{0, 0, 255, 255}), 0);
    EXPECT_GT(countOpaque(pixels, middle, pixels.width(), Pixel{0, 0, 255, 255}), 100);
    EXPECT_EQ(countOpaque(pixels, middle, pixels.width(), Pixel{0, 255, 0, 255}), 0);
}

TEST(Render, CoversAndClipsAnAspectFillImage) {
    tarn::testing::TempDir folder;
    // Black left half, white right half, wider than the frame: the fill shows the middle of both.
    const auto file = ImageFile::open(tarn::testing::writeTwoColorPNG(folder.path() / "cover.png", 300, 200,
                                                                      Color::black(), Color::white()));
    ASSERT_TRUE(file);
    const View cover = Image(*file)
                           .resizable()
                           .aspectRatio(std::nullopt, ContentMode::fill)
                           .frame({.width = 51, .height = 81})
                           .clipShape(RoundedRectangle{.cornerSize = {12, 12}});
    // Aspect fill makes the image 121.5 points wide, starting 35.25 left of the frame. Its black
    // half therefore ends about 35.5 points into the canvas: point 12 is black and point 58 white.
    const PixelBuffer pixels = render(cover, {71, 81});
    // The frame sits at x = 10 points in the 71-point canvas.
    EXPECT_EQ(pixels.pixel(3 * 5, 120).alpha, 0) << "what the fill puts outside the frame is cut off";
    EXPECT_TRUE(near(pixels.pixel(3 * 12, 120), Pixel{0, 0, 0, 255}));
    EXPECT_TRUE(near(pixels.pixel(3 * 58, 120), Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixels.pixel(3 * 10, 0).alpha, 0) << "rounded corner";

    const auto png = folder.path() / "cover-render.png";
    // The buffer round-trips through a PNG file. Writing into a folder that does not exist returns
    // false.
    ASSERT_TRUE(pixels.writePNG(png));
    EXPECT_TRUE(ImageFile::open(png));
    EXPECT_FALSE(pixels.writePNG(folder.path() / "no-such-folder" / "x.png"));
}

TEST(Render, ShowsAReplacedImageFileAtTheNextRender) {
    tarn::testing::TempDir folder;
    const auto path = folder.path() / "cover.png";
    const auto file =
        ImageFile::open(tarn::testing::writeTwoColorPNG(path, 60, 90, Color::black(), Color::black()));
    ASSERT_TRUE(file);
    const View cover = Image(*file).resizable().frame({.width = 20, .height = 30});
    // Pixel (30, 45) is the frame's centre, point (10, 15).
    EXPECT_TRUE(near(render(cover, {20, 30}).pixel(30, 45), Pixel{0, 0, 0, 255}));

    // Same name, same size: only the content differs.
    tarn::testing::writeTwoColorPNG(folder.path() / "new.png", 60, 90, Color::white(), Color::white());
    std::filesystem::rename(folder.path() / "new.png", path);
    EXPECT_TRUE(near(render(cover, {20, 30}).pixel(30, 45), Pixel{255, 255, 255, 255}));

    // After the file is removed, the same view still renders and leaves the pixel transparent.
    std::filesystem::remove(path);
    EXPECT_EQ(render(cover, {20, 30}).pixel(30, 45).alpha, 0) << "a vanished file draws nothing";
}

}  // namespace
}  // namespace ui
