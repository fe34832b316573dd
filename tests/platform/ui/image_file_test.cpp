// Which files are images, and what their pictures hold once decoded: every layout and format a cover
// can come in, damaged files, formats that are no raster images, the stored orientation, and sizes
// that only streaming can decode within the memory budget.
#include "platform/ui/image_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "platform/ui/render.hpp"
#include "platform/ui/view.hpp"
#include "tests/support/image_fixtures.hpp"
#include "tests/support/temp_dir.hpp"

namespace ui {
namespace {

namespace fs = std::filesystem;
using tarn::testing::kFourColours;
using tarn::testing::PNGLayout;
using tarn::testing::RGBA;

::testing::AssertionResult near(Pixel actual, RGBA expected, int tolerance) {
    // A channel is off when it differs by more than tolerance. If any channel is off, the failure
    // message shows all four channels of both pixels.
    const auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.red, expected.red) || off(actual.green, expected.green) || off(actual.blue, expected.blue) ||
        off(actual.alpha, expected.alpha)) {
        return ::testing::AssertionFailure()
               << "pixel (" << int(actual.red) << ", " << int(actual.green) << ", " << int(actual.blue) << ", "
               << int(actual.alpha) << "), expected (" << int(expected.red) << ", " << int(expected.green) << ", "
               << int(expected.blue) << ", " << int(expected.alpha) << ")";
    }
    return ::testing::AssertionSuccess();
}

// The image drawn to fill `width` × `height` pixels exactly (scale 1, no fill or crop).
PixelBuffer drawn(const ImageFile& image, int width, int height) {
    // resizable() with an exact frame of the canvas size stretches the picture over every canvas
    // pixel, at scale 1.
    const Size size{double(width), double(height)};
    return render(Image(image).resizable().frame({.width = size.width, .height = size.height}), size,
                  RenderOptions{.scale = 1});
}

// The colours at the centres of the four quadrants of a drawing.
struct QuadrantPixels {
    Pixel topLeft, topRight, bottomLeft, bottomRight;
};
// Samples at a quarter and at three quarters of each axis, the middle of each quadrant, away from
// the blended edges. For 60 by 40 that is (15,10), (45,10), (15,30) and (45,30).
QuadrantPixels quadrantsOf(const PixelBuffer& pixels) {
    const int w = pixels.width();
    const int h = pixels.height();
    return {pixels.pixel(w / 4, h / 4), pixels.pixel(3 * w / 4, h / 4), pixels.pixel(w / 4, 3 * h / 4),
            pixels.pixel(3 * w / 4, 3 * h / 4)};
}

void expectQuadrants(const PixelBuffer& pixels, const tarn::testing::Quadrants& expected, int tolerance) {
    const QuadrantPixels got = quadrantsOf(pixels);
    EXPECT_TRUE(near(got.topLeft, expected.topLeft, tolerance)) << "top left";
    EXPECT_TRUE(near(got.topRight, expected.topRight, tolerance)) << "top right";
    EXPECT_TRUE(near(got.bottomLeft, expected.bottomLeft, tolerance)) << "bottom left";
    EXPECT_TRUE(near(got.bottomRight, expected.bottomRight, tolerance)) << "bottom right";
}

// --- PNG layouts: every one decodes to the same picture, at its size and scaled down.

struct PNGLayoutCase {
    const char* name;
    PNGLayout layout;
};

class PNGLayouts : public ::testing::TestWithParam<PNGLayoutCase> {};

TEST_P(PNGLayouts, DecodeToTheirColours) {
    const PNGLayout layout = GetParam().layout;
    tarn::testing::TempDir folder;
    // A half-transparent quadrant where the layout has alpha: averaged premultiplied, it keeps its colour.
    tarn::testing::Quadrants colours = kFourColours;
    // An alpha of 128 out of 255 checks that scaling down to 15 by 10 averages premultiplied
    // colour, so the half-transparent quadrant keeps its hue.
    colours.bottomRight.alpha = 128;
    const fs::path file = folder.path() / "cover.png";
    ASSERT_TRUE(tarn::testing::writeQuadrantPNG(file, 60, 40, colours, layout));
    const auto image = ImageFile::open(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelSize(), (Size{60, 40}));
    using tarn::testing::storedColour;
    // The expected colours come from storedColour for each layout, not from the written colours,
    // because not every layout stores a colour as given.
    const tarn::testing::Quadrants expected{
        storedColour(layout, colours.topLeft), storedColour(layout, colours.topRight),
        storedColour(layout, colours.bottomLeft), storedColour(layout, colours.bottomRight)};
    // Drawn at full size and again at a quarter on each axis; a tolerance of 2 covers rounding.
    expectQuadrants(drawn(*image, 60, 40), expected, 2);
    expectQuadrants(drawn(*image, 15, 10), expected, 2);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PNGLayouts,
                         ::testing::Values(PNGLayoutCase{"RGB", PNGLayout::rgb8},
                                           PNGLayoutCase{"RGBA", PNGLayout::rgba8},
                                           PNGLayoutCase{"RGBA16Bit", PNGLayout::rgba16},
                                           PNGLayoutCase{"Grey", PNGLayout::gray8},
                                           PNGLayoutCase{"GreyAlpha", PNGLayout::grayAlpha8},
                                           PNGLayoutCase{"PaletteWithTransparency", PNGLayout::palette},
                                           PNGLayoutCase{"Interlaced", PNGLayout::rgb8Interlaced}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- Which files are images: the decoded image decides, never the header alone.

struct FileCase {
    // name labels the case, write creates whatever lies at the path, and expected is the pixel
    // size that open() must report.
    const char* name;
    std::function<void(const fs::path&)> write;
    std::optional<Size> expected;  // nothing: no image
};

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// An ASSERT inside a void helper ends only the helper; the test then fails on open()'s result or
// on the size.
void writePNG(const fs::path& file, int width, int height, PNGLayout layout = PNGLayout::rgb8) {
    ASSERT_TRUE(tarn::testing::writeQuadrantPNG(file, width, height, kFourColours, layout));
}
void writeJPEG(const fs::path& file, int width, int height, tarn::testing::JPEGOptions options = {}) {
    ASSERT_TRUE(tarn::testing::writeQuadrantJPEG(file, width, height, kFourColours, options));
}

class ImageFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(ImageFiles, AreImagesOnlyWhenTheWholeFileDecodes) {
    const FileCase& c = GetParam();
    tarn::testing::TempDir folder;
    const fs::path file = folder.path() / "cover";
    c.write(file);
    const auto image = ImageFile::open(file);
    // Whether an image opened is compared first, so a case that must be refused never reaches the
    // size check.
    ASSERT_EQ(image.has_value(), c.expected.has_value());
    if (image) {
        EXPECT_EQ(image->pixelSize(), *c.expected);
        // What opens also draws: something of the picture, never an empty frame.
        EXPECT_EQ(drawn(*image, 8, 8).pixel(1, 1).alpha, 255);
    }
}

// Each case prepares the path "cover" (a file, a folder, a FIFO, or nothing) and gives the size
// open() must report, or nullopt where open() must refuse it.
const FileCase kFileCases[] = {
    {"PNG", [](const fs::path& f) { writePNG(f, 60, 40); }, Size{60, 40}},
    {"JPEG", [](const fs::path& f) { writeJPEG(f, 64, 48); }, Size{64, 48}},
    {"ProgressiveJPEG",
     [](const fs::path& f) { writeJPEG(f, 64, 48, {.progressive = true, .exifOrientation = std::nullopt}); },
     Size{64, 48}},
    {"GIF", [](const fs::path& f) { ASSERT_TRUE(tarn::testing::writeOneRedPixelGIF(f)); }, Size{1, 1}},
    {"BMP",
     [](const fs::path& f) { ASSERT_TRUE(tarn::testing::writeQuadrantsWithPixbuf(f, 40, 30, kFourColours, "bmp")); },
     Size{40, 30}},
    {"TIFF",
     [](const fs::path& f) { ASSERT_TRUE(tarn::testing::writeQuadrantsWithPixbuf(f, 40, 30, kFourColours, "tiff")); },
     Size{40, 30}},
    // Damaged data behind a valid header.
    {"PNGWithAGarbledImageChunk",
     [](const fs::path& f) {
         writePNG(f, 60, 40);
         // Overwrites four bytes 20 bytes into the image data. The header stays valid, but the
         // compressed pixels no longer decode.
         tarn::testing::overwriteBytes(f, tarn::testing::pngImageDataOffset(f) + 20, "\x5a\xa5\x5a\xa5");
     },
     std::nullopt},
    {"PNGCutInItsImageData",
     [](const fs::path& f) {
         writePNG(f, 600, 400);
         // At 600 by 400, the image data runs well past 200 bytes, so the cut falls inside it.
         tarn::testing::truncateFile(f, tarn::testing::pngImageDataOffset(f) + 200);
     },
     std::nullopt},
    {"PNGWithAHeaderOnly",
     [](const fs::path& f) {
         writePNG(f, 60, 40);
         // The file ends 8 bytes before the image data offset, so the header chunks are complete
         // and no image data is left.
         tarn::testing::truncateFile(f, tarn::testing::pngImageDataOffset(f) - 8);
     },
     std::nullopt},
    {"JPEGCutInItsScan",
     [](const fs::path& f) {
         writeJPEG(f, 640, 480);
         tarn::testing::truncateFile(f, tarn::testing::jpegScanDataOffset(f) + 500);
     },
     std::nullopt},
    {"JPEGWithItsEndInTheMiddleOfTheScan",
     [](const fs::path& f) {
         writeJPEG(f, 640, 480);
         // Puts the JPEG end-of-image marker 500 bytes into the scan, so the file ends properly
         // while most of its scan is missing.
         tarn::testing::overwriteBytes(f, tarn::testing::jpegScanDataOffset(f) + 500, "\xff\xd9");
     },
     std::nullopt},
    {"BMPCutShort",
     [](const fs::path& f) {
         ASSERT_TRUE(tarn::testing::writeQuadrantsWithPixbuf(f, 40, 30, kFourColours, "bmp"));
         // 200 bytes keeps the BMP headers but drops most of its 40 × 30 pixels.
         tarn::testing::truncateFile(f, 200);
     },
     std::nullopt},
    // Vector and text formats, and what is no image at all.
    {"SVG",
     [](const fs::path& f) {
         // A complete vector picture with a size, but no raster image, so it must be refused.
         writeText(f,
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"90\">"
                   "<rect width=\"60\" height=\"90\" fill=\"red\"/></svg>\n");
     },
     std::nullopt},
    {"XPM",
     [](const fs::path& f) {
         // XPM is text that describes pixels, and it is expected to be refused like the SVG.
         writeText(f, "/* XPM */\nstatic char * cover[] = {\n\"2 2 1 1\",\n\"r c #FF0000\",\n\"rr\",\n\"rr\"};\n");
     },
     std::nullopt},
    {"Text", [](const fs::path& f) { writeText(f, "not a picture"); }, std::nullopt},
    {"EmptyFile", [](const fs::path& f) { writeText(f, ""); }, std::nullopt},
    {"Folder", [](const fs::path& f) { fs::create_directory(f); }, std::nullopt},
    {"FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, std::nullopt},  // never waited on
    {"Missing", [](const fs::path&) {}, std::nullopt},
    // Sizes: streaming layouts decode whatever their size (a huge PNG below); the others only within
    // a few megabytes.
    {"InterlacedPNGOverTheBudget", [](const fs::path& f) { writePNG(f, 1600, 1600, PNGLayout::rgb8Interlaced); },
     std::nullopt},
    {"ProgressiveJPEGOverTheBudget",
     [](const fs::path& f) { writeJPEG(f, 2400, 1600, {.progressive = true, .exifOrientation = std::nullopt}); },
     std::nullopt},
    {"SequentialJPEGOfThatSize", [](const fs::path& f) { writeJPEG(f, 2400, 1600); }, Size{2400, 1600}},
    {"TIFFOverTheBudget",
     [](const fs::path& f) {
         ASSERT_TRUE(tarn::testing::writeQuadrantsWithPixbuf(f, 1600, 1600, kFourColours, "tiff"));
     },
     std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Files, ImageFiles, ::testing::ValuesIn(kFileCases),
                         [](const auto& p) { return std::string(p.param.name); });

// --- The stored orientation turns the picture upright before it is drawn.

struct OrientationCase {
    // exifOrientation is the tag value written into the JPEG. upright gives the quadrant colours
    // expected once it is applied, and swapsAxes marks tags that exchange width and height.
    const char* name;
    int exifOrientation;
    tarn::testing::Quadrants upright;  // what the stored red, magenta / blue, yellow show as
    bool swapsAxes;
};

using tarn::testing::kBlue;
using tarn::testing::kMagenta;
using tarn::testing::kRed;
using tarn::testing::kYellow;

class StoredOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(StoredOrientation, IsAppliedBeforeDrawing) {
    const OrientationCase& c = GetParam();
    tarn::testing::TempDir folder;
    const fs::path file = folder.path() / "photo.jpg";
    // Stored at 96 by 64, so the cases that swap axes must report 64 by 96.
    writeJPEG(file, 96, 64, {.progressive = false, .exifOrientation = c.exifOrientation});
    const auto image = ImageFile::open(file);
    ASSERT_TRUE(image);
    const Size upright = c.swapsAxes ? Size{64, 96} : Size{96, 64};
    EXPECT_EQ(image->pixelSize(), upright);
    const int w = static_cast<int>(upright.width);
    const int h = static_cast<int>(upright.height);
    // Drawn at the upright size, at a quarter and at double; a tolerance of 12 allows for JPEG
    // loss.
    expectQuadrants(drawn(*image, w, h), c.upright, 12);
    expectQuadrants(drawn(*image, w / 4, h / 4), c.upright, 12);
    expectQuadrants(drawn(*image, w * 2, h * 2), c.upright, 12);
}

// Tags 1 to 8 are the EXIF orientations; 9 lies outside them and must draw like 1.
INSTANTIATE_TEST_SUITE_P(Orientations, StoredOrientation,
                         ::testing::Values(OrientationCase{"Up", 1, {kRed, kMagenta, kBlue, kYellow}, false},
                                           OrientationCase{"UpMirrored", 2, {kMagenta, kRed, kYellow, kBlue}, false},
                                           OrientationCase{"Down", 3, {kYellow, kBlue, kMagenta, kRed}, false},
                                           OrientationCase{"DownMirrored", 4, {kBlue, kYellow, kRed, kMagenta}, false},
                                           OrientationCase{"LeftMirrored", 5, {kRed, kBlue, kMagenta, kYellow}, true},
                                           OrientationCase{"Right", 6, {kBlue, kRed, kYellow, kMagenta}, true},
                                           OrientationCase{"RightMirrored", 7, {kYellow, kMagenta, kBlue, kRed}, true},
                                           OrientationCase{"Left", 8, {kMagenta, kYellow, kRed, kBlue}, true},
                                           OrientationCase{
                                               "OutOfRangeIsUp", 9, {kRed, kMagenta, kBlue, kYellow}, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- Scaling down averages what falls into each pixel.

TEST(ImageScaling, AveragesTheSourcePixelsOfEachTargetPixel) {
    tarn::testing::TempDir folder;
    // Black and white halves of 4 pixels each, drawn 2 pixels wide: one black, one white; drawn
    // 1 pixel wide: their mean, grey (a sampled pixel would be black or white).
    const fs::path file = folder.path() / "halves.png";
    // The 8 by 2 picture has quadrants 4 by 1 each, so its left four columns are black and its
    // right four are white.
    ASSERT_TRUE(tarn::testing::writeQuadrantPNG(file, 8, 2, {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}}));
    const auto image = ImageFile::open(file);
    ASSERT_TRUE(image);
    const PixelBuffer two = drawn(*image, 2, 1);
    EXPECT_TRUE(near(two.pixel(0, 0), RGBA{0, 0, 0}, 0));
    EXPECT_TRUE(near(two.pixel(1, 0), RGBA{255, 255, 255}, 0));
    // The mean of 0 and 255 is 127.5, so 128 within a tolerance of 1; a sampled pixel would be 0
    // or 255.
    EXPECT_TRUE(near(drawn(*image, 1, 1).pixel(0, 0), RGBA{128, 128, 128}, 1));

    // Transparent pixels lend no colour: opaque red beside transparent green gives half-opaque red.
    const fs::path clear = folder.path() / "clear.png";
    ASSERT_TRUE(
        tarn::testing::writeQuadrantPNG(clear, 2, 2, {kRed, {0, 255, 0, 0}, kRed, {0, 255, 0, 0}}, PNGLayout::rgba8));
    const auto half = ImageFile::open(clear);
    ASSERT_TRUE(half);
    EXPECT_TRUE(near(drawn(*half, 1, 1).pixel(0, 0), RGBA{255, 0, 0, 128}, 1));
}

TEST(ImageScaling, AHugePNGDrawsItsPictureAtTheDrawnSize) {
    tarn::testing::TempDir folder;
    const fs::path file = folder.path() / "huge.png";
    // Sequential PNG is expected to stream, so even 8000 by 8000 opens. At 81 by 81, every sample
    // falls deep inside a uniform quadrant, so the tolerance is 0.
    writePNG(file, 8000, 8000);
    const auto image = ImageFile::open(file);
    ASSERT_TRUE(image);
    expectQuadrants(drawn(*image, 81, 81), kFourColours, 0);
}

}  // namespace
}  // namespace ui
