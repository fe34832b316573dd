/*
 * Checks that SharedImage shows a cover file from the app-group container when the system version,
 * the file's contents, its name and the entitlements allow it, and otherwise the bundled logo
 * asset, in a frame of the size it was given. The parameterised suite sets up one device state per
 * case, lays the view out, and compares the chosen image node's outline line and the root frame.
 * The fixed tests check the order of drawing modifiers, that the file is looked up afresh at each
 * evaluation, and the rendered pixels of the fill, a rotated cover and the corners.
 */
#include "liveactivity/views/shared_image.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "presentation_fixture.hpp"
#include "tests/support/image_fixtures.hpp"

namespace tarn {
namespace {

using testing::near;
using testing::pixelAtPoint;
using testing::PresentationTest;

// writeCover paints a cover's left and right halves in the two colours it is given, so a cover of
// one colour passes kRed twice.
const ui::Color kRed = ui::Color::sRGB(1, 0, 0);
const ui::Color kBlue = ui::Color::sRGB(0, 0, 1);

// What the device holds when the view is evaluated, and which image the view then shows.
struct ImageChoiceCase {
    // Becomes each instance's test name through the naming lambda at the instantiation.
    const char* name;
    // The cases put the boundary here: "16.2" shows the cover and "16.1" shows the logo even
    // though the file exists.
    const char* systemVersion;
    // Passed to SharedImage as it stands. An empty name, a name climbing out with "../" and a name
    // with a folder all end in the logo.
    const char* imageName;
    // The change made to the device before the view is evaluated. Only cover, rotatedCover and a
    // cover in the container with a plain name lead to the cover being shown.
    enum class Setup {
        cover,
        notAnImage,
        damagedCover,
        vectorCover,
        rotatedCover,
        nothing,
        coverOutsideContainer,
        notEntitled,
        noDeviceHome
    } setup;
    const char* expectedImage;  // the image node's line in the outline
};

// Gets the container, home_, writeCover and setSystemVersion from PresentationTest, and the case
// from the parameter interface.
class SharedImageChoice : public PresentationTest, public ::testing::WithParamInterface<ImageChoiceCase> {};

TEST_P(SharedImageChoice, ShowsTheCoverOrTheLogoInTheSameFrame) {
    const auto& c = GetParam();
    setSystemVersion(c.systemVersion);
    // Declared outside the switch so the directory it names outlives the evaluation at the end of
    // the test, since only the notEntitled case uses it.
    tarn::testing::TempDir otherBundle;
    switch (c.setup) {
        case ImageChoiceCase::Setup::cover: writeCover("cover.png", 60, 90, kRed, kRed); break;
        // Text under an image name, so the name alone must not be enough to pick the cover.
        case ImageChoiceCase::Setup::notAnImage: std::ofstream(container() / "cover.png") << "not a picture"; break;
        case ImageChoiceCase::Setup::damagedCover: {
            // A valid header, its image data cut short.
            const auto file = writeCover("cover.png", 600, 900, kRed, kBlue);
            // Cutting 100 bytes past the start of the image data keeps the header readable, so
            // only the decode of the pixels can fail.
            tarn::testing::truncateFile(file, tarn::testing::pngImageDataOffset(file) + 100);
            break;
        }
        case ImageChoiceCase::Setup::vectorCover:
            // A vector image under a .png name; the case expects the logo.
            std::ofstream(container() / "cover.png") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" "
                                                        "height=\"90\"><rect width=\"60\" height=\"90\"/></svg>";
            break;
        case ImageChoiceCase::Setup::rotatedCover:
            // JPEG bytes under a .png name, stored 90 by 60 with EXIF orientation 6. The case
            // expects the cover, so the content decides the format, not the extension.
            ASSERT_TRUE(tarn::testing::writeQuadrantJPEG(container() / "cover.png", 90, 60, tarn::testing::kFourColours,
                                                         {.progressive = false, .exifOrientation = 6}));
            break;
        case ImageChoiceCase::Setup::nothing: break;
        case ImageChoiceCase::Setup::coverOutsideContainer:
            writeCover("cover.png", 60, 90, kRed, kRed);
            // Moves the cover into the device home, which "../../cover.png" reaches from the
            // container. The cover there must still not be shown.
            std::filesystem::rename(container() / "cover.png", home_.path() / "cover.png");
            break;
        case ImageChoiceCase::Setup::notEntitled:
            // A bundle with the logo but without the entitlement to the app group.
            writeCover("cover.png", 60, 90, kRed, kRed);
            std::filesystem::create_directories(otherBundle.path() / "Assets");
            std::filesystem::copy_file(TARN_SOURCE_DIR "/resources/Assets/quorvia_logo.png",
                                       otherBundle.path() / "Assets" / "quorvia_logo.png");
            // Points the main bundle at a copy that still has the logo asset, so the fallback has
            // something to load without the group entitlement.
            foundation::Bundle::main().setResourcePath(otherBundle.path());
            break;
        // An empty device home leaves no container to look in.
        case ImageChoiceCase::Setup::noDeviceHome: foundation::setDeviceHome({}); break;
    }

    const ui::View view = SharedImage(c.imageName, 51, 81);
    const ui::LayoutNode laidOut = ui::layout(view, {51, 81});
    // The node of whichever image was chosen. The outline is printed if none is found.
    const ui::LayoutNode* image = laidOut.find("Image(");
    ASSERT_NE(image, nullptr) << laidOut.outline();
    EXPECT_EQ(image->description, c.expectedImage);
    // The frame stays 51 by 81 whichever image wins, including when the logo replaces a cover of
    // another aspect.
    EXPECT_EQ(laidOut.frame, (ui::Rect{{0, 0}, {51, 81}}));
}

constexpr const char* kCover = "Image(file: \"cover.png\").resizable(stretch)";
constexpr const char* kLogo = "Image(asset: \"quorvia_logo\").resizable(stretch)";
using Setup = ImageChoiceCase::Setup;

// The lambda names each instance from the case's name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedImageChoice,
    ::testing::Values(ImageChoiceCase{"CoverInTheContainer", "17.0", "cover.png", Setup::cover, kCover},
                      ImageChoiceCase{"FirstSystemWithLiveActivities", "16.2", "cover.png", Setup::cover, kCover},
                      ImageChoiceCase{"OlderSystemEvenWithTheFile", "16.1", "cover.png", Setup::cover, kLogo},
                      ImageChoiceCase{"EmptyNameIsTheContainerItself", "17.0", "", Setup::cover, kLogo},
                      ImageChoiceCase{"FileThatIsNoImage", "17.0", "cover.png", Setup::notAnImage, kLogo},
                      ImageChoiceCase{"CoverWithDamagedData", "17.0", "cover.png", Setup::damagedCover, kLogo},
                      ImageChoiceCase{"VectorCover", "17.0", "cover.png", Setup::vectorCover, kLogo},
                      ImageChoiceCase{"CoverStoredTurned", "17.0", "cover.png", Setup::rotatedCover, kCover},
                      ImageChoiceCase{"NoSuchFile", "17.0", "cover.png", Setup::nothing, kLogo},
                      ImageChoiceCase{"NameClimbingOutOfTheContainer", "17.0", "../../cover.png",
                                      Setup::coverOutsideContainer, kLogo},
                      ImageChoiceCase{"NameWithAFolder", "17.0", "sub/cover.png", Setup::cover, kLogo},
                      ImageChoiceCase{"NotEntitledToTheGroup", "17.0", "cover.png", Setup::notEntitled, kLogo},
                      ImageChoiceCase{"NoContainerWithoutADeviceHome", "17.0", "cover.png", Setup::noDeviceHome,
                                      kLogo}),
    [](const auto& p) { return std::string(p.param.name); });

class SharedImageTest : public PresentationTest {};

// The outline nests outward from the image: resizable image, fill aspect ratio, fixed frame, then
// the rounded clip.
TEST_F(SharedImageTest, AppliesTheDrawingModifiersInOrder) {
    writeCover("cover.png", 60, 90, kRed, kRed);
    SharedImage image("cover.png", 51, 81);
    // The three-argument constructor leaves the corner radius at 12.
    EXPECT_EQ(image.cornerRadius, 12);
    EXPECT_EQ(ui::View(image).outline(),
              "ClipShape(RoundedRectangle(12 x 12, continuous))\n"
              "  Frame(width: 51, height: 81, alignment: center)\n"
              "    AspectRatio(nil, fill)\n"
              "      Image(file: \"cover.png\").resizable(stretch)\n");
    // Fields changed after construction show in the next conversion to a view. A radius of 0 still
    // emits the clip, with a 0 by 0 shape.
    image.cornerRadius = 0;
    image.width = 30;
    EXPECT_EQ(ui::View(image).outline(),
              "ClipShape(RoundedRectangle(0 x 0, continuous))\n"
              "  Frame(width: 30, height: 81, alignment: center)\n"
              "    AspectRatio(nil, fill)\n"
              "      Image(file: \"cover.png\").resizable(stretch)\n");
}

// The same const value first yields the logo and then, once the file exists, the cover, so no
// result of the lookup is kept between evaluations.
TEST_F(SharedImageTest, LooksTheFileUpAgainAtEveryEvaluation) {
    const SharedImage image("cover.png", 51, 81);
    EXPECT_NE(ui::View(image).outline().find("quorvia_logo"), std::string::npos);
    writeCover("cover.png", 60, 90, kRed, kRed);
    EXPECT_NE(ui::View(image).outline().find("Image(file: \"cover.png\")"), std::string::npos);
}

TEST_F(SharedImageTest, FillsTheFrameWithTheCoverOrTheLogo) {
    // A cover wider than the frame: the fill scales it to the frame's height and cuts its sides, so
    // the frame shows the red left half and the blue right half, never a letterbox.
    writeCover("wide.png", 300, 200, kRed, kBlue);
    // With the canvas 71 wide and the frame 51, the frame is centred at (71 − 51) / 2 = 10,
    // spanning x 10 to 61, with its middle at 35.5.
    const ui::Size canvas{71, 81};  // the frame sits at x = 10
    const auto cover = snapshot(SharedImage("wide.png", 51, 81), canvas, "shared_image_cover");
    // Scaled by 81/200 the 300×200 cover is 121.5 wide, and its centre column (red left, blue
    // right) lands on the frame's middle at 35.5. So x = 14 is red and x = 57 is blue.
    EXPECT_TRUE(near(pixelAtPoint(cover, 14, 40), {255, 0, 0, 255}));
    EXPECT_TRUE(near(pixelAtPoint(cover, 57, 40), {0, 0, 255, 255}));
    // A point on the top row away from the corners: with fill there is no band above the image.
    EXPECT_TRUE(near(pixelAtPoint(cover, 45, 0.2), {0, 0, 255, 255})) << "the straight top edge is covered";
    // Left of the frame, where only the canvas background shows.
    EXPECT_TRUE(near(pixelAtPoint(cover, 5, 40), {0x1B, 0x1B, 0x1C, 255})) << "nothing drawn outside the frame";
    // Inside the frame's bounding box but outside the 12-point rounded corner.
    EXPECT_TRUE(near(pixelAtPoint(cover, 10.3, 0.3), {0x1B, 0x1B, 0x1C, 255})) << "rounded corner";

    // The logo takes the missing cover's place in the same frame, with the same corners.
    const auto logo = snapshot(SharedImage("missing.png", 51, 81), canvas, "shared_image_logo");
    // The frame's middle column near the top, where the logo's tile colour is tested by its green
    // leading the other channels.
    const ui::Pixel top = pixelAtPoint(logo, 35.5, 3);
    EXPECT_GT(top.green, top.red + 60) << "the logo's green tile fills the frame";
    EXPECT_GT(top.green, top.blue + 40);
    EXPECT_TRUE(near(pixelAtPoint(logo, 35.5, 40), {255, 255, 255, 255})) << "the logo's mark, centred";
    EXPECT_TRUE(near(pixelAtPoint(logo, 5, 40), {0x1B, 0x1B, 0x1C, 255}));
    EXPECT_TRUE(near(pixelAtPoint(logo, 10.3, 0.3), {0x1B, 0x1B, 0x1C, 255}));
}

TEST_F(SharedImageTest, TurnsAStoredTurnedCoverUprightBeforeTheFill) {
    // Stored landscape, red and magenta over blue and yellow, to be turned 90° clockwise: upright it
    // is a portrait cover with blue and red over yellow and magenta, which the fill scales to the
    // frame's height.
    ASSERT_TRUE(tarn::testing::writeQuadrantJPEG(container() / "turned.jpg", 120, 80, tarn::testing::kFourColours,
                                                 {.progressive = false, .exifOrientation = 6}));
    // Upright the cover is 80×120. Fill scales it by 81/120 to 54×81 and crops it to 51, so x = 22
    // falls in the left quadrants and x = 48 in the right, y = 20 at the top and y = 60 at the
    // bottom.
    const auto cover = snapshot(SharedImage("turned.jpg", 51, 81), {71, 81}, "shared_image_turned");
    // A tolerance of 12 allows for JPEG compression and scaling.
    EXPECT_TRUE(near(pixelAtPoint(cover, 22, 20), {0, 0, 255, 255}, 12));
    EXPECT_TRUE(near(pixelAtPoint(cover, 48, 20), {255, 0, 0, 255}, 12));
    EXPECT_TRUE(near(pixelAtPoint(cover, 22, 60), {255, 255, 0, 255}, 12));
    EXPECT_TRUE(near(pixelAtPoint(cover, 48, 60), {255, 0, 255, 255}, 12));
}

TEST_F(SharedImageTest, SquareCornersWithARadiusOfZero) {
    writeCover("cover.png", 60, 90, kRed, kRed);
    // The fourth argument sets the corner radius. The canvas equals the frame, so the very corner
    // pixel is the cover's red.
    const auto pixels = snapshot(SharedImage("cover.png", 51, 81, 0), {51, 81}, "shared_image_square");
    EXPECT_TRUE(near(pixelAtPoint(pixels, 0.2, 0.2), {255, 0, 0, 255}));
}

}  // namespace
}  // namespace tarn
