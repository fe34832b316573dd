// One card with every primitive and modifier of the framework, in the shape of Tarn's lock-screen
// card: checked for its outline and frames, and written to PNG for a look. Set TARN_UI_SNAPSHOT to a
// file path to keep the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/device/device_context.hpp"
#include "platform/foundation/files/bundle.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/render.hpp"
#include "tests/support/test_images.hpp"

namespace ui {
namespace {

// Fixed clock value in seconds, shared by the timer text and the clock override, so the countdown
// to now + 5400 shows 1:30:00 (5400 s is one and a half hours).
const double now = 1'700'000'000;

// Splits 0xRRGGBB into its three bytes, each scaled to 0…1. For example, 0x22B870 gives 34/255,
// 184/255 and 112/255.
constexpr Color hex(unsigned rgb, double opacity = 1) {
    return Color::sRGB((rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, opacity);
}

// A user-defined view: a struct with a body, embedded as a child below.
struct Countdown {
    // End time in the same seconds as now; card() passes now + 5400.
    double endSeconds;
    // The frame's minWidth 0 and maxWidth 150 let the countdown shrink beside the book info. The
    // timer text is monospaced and trailing-aligned, so its digits keep their places.
    View body() const {
        return VStack({HStack({Spacer(), Text("Next chapter in")
                                              .font(Font::system(13, Font::Weight::semibold))
                                              .foregroundColor(hex(0xFFFFFF, 0.8))}),
                       Text(TimerInterval{foundation::Date(now), foundation::Date(endSeconds)})
                           .font(Font::system(30, Font::Weight::semibold))
                           .foregroundColor(hex(0x22B870))
                           .monospacedDigit()
                           .multilineTextAlignment(TextAlignment::trailing)})
            .padding(Edge::top, 12)
            .frame({.minWidth = 0, .maxWidth = 150, .alignment = Alignment::leading});
    }
};

// Builds a button that fills its width and is at least 32 tall. A non-empty link gives a Link
// around the clipped, styled face; an empty one gives a red "Invalid URL" text with the same
// frame. The card uses both branches.
View button(std::string label, std::string link, bool primary) {
    const View face = Text(label)
                          .font(Font::system(13, Font::Weight::semibold))
                          .foregroundColor(primary ? hex(0x000000) : hex(0xFFFFFF, 0.7))
                          .frame({.maxWidth = infinity, .minHeight = 32});
    const View styled =
        primary ? face.background(LinearGradient{{hex(0x1B985E), hex(0x21D07E)}, UnitPoint::top, UnitPoint::bottom})
                : face.background(hex(0xFFFFFF, 0.2));
    return IfElse(
        !link.empty(),
        [&] {
            return Link(*foundation::URL::fromString(link), styled.clipShape(RoundedRectangle{.cornerSize = {50, 50}}));
        },
        [&] {
            return Text(LocalizedStringKey("Invalid URL"))
                .foregroundColor(Color::systemRed())
                .font(Font::system(13, Font::Weight::semibold))
                .frame({.maxWidth = infinity, .minHeight = 32});
        });
}

// Builds the card: a top-aligned row of book info, the Countdown struct embedded as a child and
// the logo, then the buttons when withButtons is true, between spacers, over a dark background.
// Each kind the test lists in the outline comes from somewhere in here.
View card(const ImageFile& cover, bool withButtons) {
    const View bookInfo =
        HStack(VerticalAlignment::top, std::nullopt,
               {Image(cover)
                    .resizable(EdgeInsets{}, ResizingMode::stretch)
                    .aspectRatio(std::nullopt, ContentMode::fill)
                    .frame({.width = 51, .height = 81})
                    .clipShape(RoundedRectangle{.cornerSize = {12, 12}, .style = RoundedCornerStyle::continuous}),
                VStack(HorizontalAlignment::leading, std::nullopt,
                       {Text("The Glass Orchard")
                            .font(Font::system(15, Font::Weight::semibold))
                            .foregroundColor(Color::white())
                            .padding(Edge::bottom, 1)
                            .frame({.maxWidth = infinity, .alignment = Alignment::leading}),
                        Text(LocalizedStringKey("%@ %@ %@ %@"),
                             {{"Read 1 chapter in", hex(0xFFFFFF, 0.8)},
                              {"24h", hex(0x22B870)},
                              {"to get a", hex(0xFFFFFF, 0.8)},
                              {"reward for reading every single day of the week", hex(0x22B870)}})
                            .lineLimit(2)
                            .font(Font::system(13))
                            .frame({.maxWidth = infinity, .alignment = Alignment::leading})})
                    .padding(Edge::top, 10)})
            .frame({.minWidth = 0, .maxWidth = infinity, .alignment = Alignment::leading});
    // Held as optional<View> so that a stack gets an optional child. The -15 top padding lifts the
    // logo above its slot, which the test measures.
    const std::optional<View> logo = Image("quorvia_logo")
                                         .resizable()
                                         .aspectRatio(std::nullopt, ContentMode::fill)
                                         .frame({.width = 20, .height = 22})
                                         .padding(Edge::top, -15);
    return VStack(HorizontalAlignment::center, 4,
                  {Spacer(),
                   HStack(VerticalAlignment::top, std::nullopt, {bookInfo, Countdown{now + 5400}, logo}),
                   If(withButtons,
                      [] {
                          // The two buttons share the row; with maxWidth infinity on both, they
                          // are expected to get equal widths.
                          return HStack({button("Continue", "tarn://read/1", true), button("Another story", "", false)})
                              .padding(Edge::top, 8);
                      }),
                   EmptyView(),
                   Spacer(4)})
        .padding(Edge::horizontal, 11)
        .frame({.maxWidth = infinity, .minHeight = 100, .alignment = Alignment::leading})
        .background(hex(0x1B1B1C));
}

class EveryPrimitive : public ::testing::Test {
protected:
    void SetUp() override {
        // A main bundle of our own: the logo asset and the string table.
        std::filesystem::create_directories(folder_.path() / "Assets");
        std::filesystem::create_directories(folder_.path() / "en.lproj");
        // The logo file is named after the asset that Image("quorvia_logo") asks for, and the
        // string table supplies the "Invalid URL" key.
        tarn::testing::writeTwoColorPNG(folder_.path() / "Assets" / "quorvia_logo.png", 40, 44, hex(0x22B870),
                                        hex(0xFFFFFF));
        std::ofstream(folder_.path() / "en.lproj" / "Localizable.strings") << "\"Invalid URL\" = \"Invalid URL\";\n";
        foundation::Bundle::main().setResourcePath(folder_.path());
        // The cover is a 600 by 400 PNG. If it fails to open, the ASSERT ends SetUp and the test
        // does not run.
        cover_ = ImageFile::open(tarn::testing::writeTwoColorPNG(folder_.path() / "cover.png", 600, 400,
                                                                 hex(0x3355AA), hex(0xE0A030)));
        ASSERT_TRUE(cover_);
    }

    device::ScopedDeviceContext device_;
    tarn::testing::TempDir folder_;
    std::optional<ImageFile> cover_;
};

TEST_F(EveryPrimitive, LaysOutTheCardAndDrawsIt) {
    // The override must be in place before layout, so the timer is computed from now and shows
    // 5400 s left.
    const foundation::ScopedClockOverride clock([] { return now; });
    const View view = card(*cover_, true);
    const std::string outline = view.outline();
    // outline() names each node by kind. Every listed kind must occur, so dropping a primitive or
    // modifier from card() fails here.
    for (const char* kind : {"Text(verbatim:", "Text(key: \"Invalid URL\")", "Text(format:", "Text(timer:",
                             "Image(file:", "Image(asset:", "Link(", "HStack(", "VStack(", "Spacer(", "EmptyView",
                             "Padding(", "Frame(", "FlexibleFrame(", "Background(", "LinearGradient(", "ClipShape(",
                             "Font(", "ForegroundColor(", "MonospacedDigit", "MultilineTextAlignment(", "LineLimit(",
                             "AspectRatio("}) {
        EXPECT_NE(outline.find(kind), std::string::npos) << kind << " missing from\n" << outline;
    }

    const Size canvas{364, 180};
    const LayoutNode laidOut = layout(view, canvas);
    EXPECT_EQ(laidOut.frame, (Rect{{0, 0}, canvas})) << "the card takes the whole width and the offered height";
    // The timer interval from now to now + 5400 is expected as 1:30:00.
    EXPECT_EQ(laidOut.find("Text(timer:")->text(), "1:30:00");
    EXPECT_EQ(laidOut.find("Text(key:")->text(), "Invalid URL");
    EXPECT_NE(laidOut.find("Link(\"tarn://read/1\")"), nullptr);
    // The "Padding(top: 8" node wraps the buttons' HStack, whose children are the two buttons.
    const auto buttons = laidOut.find("Padding(top: 8")->children.front().children;
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_DOUBLE_EQ(buttons[0].frame.width(), buttons[1].frame.width());
    EXPECT_DOUBLE_EQ(buttons[0].frame.height(), 32);
    const LayoutNode* logo = laidOut.find("Padding(top: -15");
    // The negative padding is expected to put the logo's frame 15 above the top of its padding
    // node.
    EXPECT_DOUBLE_EQ(logo->children.front().frame.minY(), logo->frame.minY() - 15);

    const PixelBuffer pixels = render(laidOut, canvas);
    // Pixel (1, 1) lies in the card's background, 0x1B1B1C and opaque.
    EXPECT_EQ(pixels.pixel(1, 1), (Pixel{0x1B, 0x1B, 0x1C, 255}));
    const char* keep = std::getenv("TARN_UI_SNAPSHOT");
    // Without TARN_UI_SNAPSHOT, the PNG is written into the fixture's temporary folder.
    const auto png = keep ? std::filesystem::path(keep) : folder_.path() / "every-primitive.png";
    const auto written = pixels.writePNG(png);
    ASSERT_TRUE(written) << written.error().message;
    // Prints the laid-out outline with its frames, for a reader of the test output.
    std::printf("%s", laidOut.outline().c_str());
}

}  // namespace
}  // namespace ui
