/*
 * Checks the layout engine against expected frames. Each case builds a view tree from spacers,
 * frames, stacks and padding, lays it out in a canvas at a fixed instant, and compares the outline
 * of every node. The text cases measure with the installed font, so they compare frames with each
 * other and with sizeThatFits rather than with fixed numbers. The image cases write a PNG into a
 * temporary folder before opening it. The corner cases call detail::limitedCornerSize directly.
 */
#include "platform/ui/layout.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/ui/continuous_corners.hpp"
#include "platform/ui/layout_rules.hpp"
#include "tests/support/test_images.hpp"

namespace ui {
namespace {

// Every layout and sizeThatFits call here passes this instant. Only the timer test moves it, so
// the time a timer shows depends on the instant handed to layout.
const foundation::Date anInstant(1'700'000'000);

// A box of a fixed size: a frame around a spacer that wants nothing.
View box(double width, double height) {
    return Spacer(0).frame({.width = width, .height = height});
}

// One row of the parameterised suite. Its name also names the generated test, make builds a fresh
// tree for each run, and canvas is the size offered to the root.
struct LayoutCase {
    const char* name;
    std::function<View()> make;
    Size canvas;
    std::string outline;  // every node with its frame (x, y, width, height)
};

class LayoutFrames : public ::testing::TestWithParam<LayoutCase> {};

// Outlines are compared as whole strings. A single frame off by a point, or a changed node
// description, fails the case and prints both trees.
TEST_P(LayoutFrames, PlaceEveryNode) {
    const LayoutCase& c = GetParam();
    EXPECT_EQ(layout(c.make(), c.canvas, anInstant).outline(), c.outline);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LayoutFrames,
    ::testing::Values(
        LayoutCase{"RowDividesSpaceBetweenTwoInfiniteWidthChildren",
                   [] {
                       // Default spacing is 8 here. The two flexible frames share 300 - 8 = 292,
                       // 146 each, and the second starts at 154. Each 20-wide box centres in its
                       // 146 at 63 and 217, and the 10-high row centres in 100 at y 45. Under an
                       // HStack the inner spacer lies along the row: 20 wide, 0 high.
                       return HStack({box(20, 10).frame({.maxWidth = infinity}),
                                      box(20, 10).frame({.maxWidth = infinity})});
                   },
                   {300, 100},
                   "HStack(alignment: center, spacing: default) (0, 45, 300, 10)\n"
                   "  FlexibleFrame(maxWidth: infinity, alignment: center) (0, 45, 146, 10)\n"
                   "    Frame(width: 20, height: 10, alignment: center) (63, 45, 20, 10)\n"
                   "      Spacer(minLength: 0) (63, 50, 20, 0)\n"
                   "  FlexibleFrame(maxWidth: infinity, alignment: center) (154, 45, 146, 10)\n"
                   "    Frame(width: 20, height: 10, alignment: center) (217, 45, 20, 10)\n"
                   "      Spacer(minLength: 0) (217, 50, 20, 0)\n"},
        LayoutCase{"LeastFlexibleChildIsServedFirstAndEmptyChildrenTakeNoSpacing",
                   [] {
                       // The fixed box is served first, leaving 300 - 100 - 10 = 190 to the
                       // spacer. Only one spacing of 10 is used, since both EmptyViews are 0 wide
                       // and get none on either side. Padding an EmptyView by 5 still gives 0 by
                       // 0.
                       return HStack(
                           VerticalAlignment::top, 10,
                           {Spacer(), EmptyView(), box(100, 20), EmptyView().padding(Edge::all, 5)});
                   },
                   {300, 20},
                   "HStack(alignment: top, spacing: 10) (0, 0, 300, 20)\n"
                   "  Spacer(minLength: default) (0, 0, 190, 0)\n"
                   "  EmptyView (200, 0, 0, 0)\n"
                   "  Frame(width: 100, height: 20, alignment: center) (200, 0, 100, 20)\n"
                   "    Spacer(minLength: 0) (200, 10, 100, 0)\n"
                   "  Padding(top: 5, leading: 5, bottom: 5, trailing: 5) (300, 0, 0, 0)\n"
                   "    EmptyView (300, 0, 0, 0)\n"},
        LayoutCase{
            "MinimumHeightIsKeptWhenTheContentIsLower",
            [] {
                // The flexible frame is 300 wide and raised to its minimum of 100, centred in 400
                // at y 150. The 50-high VStack sits at its leading edge and is centred vertically,
                // at y 150 + 25 = 175. Under a VStack the spacer is 0 wide and takes the height.
                return VStack({box(40, 50)})
                    .frame({.maxWidth = infinity, .minHeight = 100, .alignment = Alignment::leading});
            },
            {300, 400},
            "FlexibleFrame(maxWidth: infinity, minHeight: 100, alignment: leading) (0, 150, 300, 100)\n"
            "  VStack(alignment: center, spacing: default) (0, 175, 40, 50)\n"
            "    Frame(width: 40, height: 50, alignment: center) (0, 175, 40, 50)\n"
            "      Spacer(minLength: 0) (20, 175, 0, 50)\n"},
        LayoutCase{"SpacersShareTheHeightAboveAMinimum",
                   [] {
                       // The frame takes all 200 offered and the VStack fills it. Its two spacers
                       // split 200 - 50 - 2 × 4 = 142 into 71 each, so the box starts at 75 and
                       // the second spacer at 75 + 50 + 4 = 129.
                       return VStack(HorizontalAlignment::center, 4, {Spacer(), box(40, 50), Spacer()})
                           .frame({.maxWidth = infinity, .minHeight = 100, .alignment = Alignment::leading});
                   },
                   {300, 200},
                   "FlexibleFrame(maxWidth: infinity, minHeight: 100, alignment: leading) (0, 0, 300, 200)\n"
                   "  VStack(alignment: center, spacing: 4) (0, 0, 40, 200)\n"
                   "    Spacer(minLength: default) (20, 0, 0, 71)\n"
                   "    Frame(width: 40, height: 50, alignment: center) (0, 75, 40, 50)\n"
                   "      Spacer(minLength: 0) (20, 75, 0, 50)\n"
                   "    Spacer(minLength: default) (20, 129, 0, 71)\n"},
        LayoutCase{"FixedFrameKeepsItsSizeWhateverItsContent",
                   [] { return box(400, 300).frame({.width = 51, .height = 81}); },
                   {200, 200},
                   "Frame(width: 51, height: 81, alignment: center) (74.5, 59.5, 51, 81)\n"
                   "  Frame(width: 400, height: 300, alignment: center) (-100, -50, 400, 300)\n"
                   "    Spacer(minLength: 0) (-100, -50, 400, 300)\n"},
        LayoutCase{"NegativePaddingEnlargesTheProposalAndShrinksTheSize",
                   [] {
                       // Negative padding shrinks the reported size: 81 - 15 = 66 high and 30 - 4
                       // = 26 wide. The row is therefore 51 + 8 + 26 = 85 by 66, centred at (57.5,
                       // 17). Each box keeps its own size and overhangs its padding, the first up
                       // to y 2 and the second left to x 112.5.
                       return HStack(
                           VerticalAlignment::top, std::nullopt,
                           {box(51, 81).padding(Edge::top, -15), box(30, 30).padding(Edge::leading, -4)});
                   },
                   {200, 100},
                   "HStack(alignment: top, spacing: default) (57.5, 17, 85, 66)\n"
                   "  Padding(top: -15, leading: 0, bottom: 0, trailing: 0) (57.5, 17, 51, 66)\n"
                   "    Frame(width: 51, height: 81, alignment: center) (57.5, 2, 51, 81)\n"
                   "      Spacer(minLength: 0) (57.5, 42.5, 51, 0)\n"
                   "  Padding(top: 0, leading: -4, bottom: 0, trailing: 0) (116.5, 17, 26, 30)\n"
                   "    Frame(width: 30, height: 30, alignment: center) (112.5, 17, 30, 30)\n"
                   "      Spacer(minLength: 0) (112.5, 32, 30, 0)\n"},
        LayoutCase{"FlexibleFrameHoldsItsContentWithinTheMaximum",
                   [] {
                       // Offered 300, the frame clamps to its maxWidth of 150 and is centred by
                       // its parent at x 75. Leading alignment puts the 60-wide box at the frame's
                       // left edge, also 75. With no stack above it, the spacer fills the box, as
                       // it does in the fixed-frame case.
                       return box(60, 20).frame(
                           {.minWidth = 0, .maxWidth = 150, .alignment = Alignment::leading});
                   },
                   {300, 20},
                   "FlexibleFrame(minWidth: 0, maxWidth: 150, alignment: leading) (75, 0, 150, 20)\n"
                   "  Frame(width: 60, height: 20, alignment: center) (75, 0, 60, 20)\n"
                   "    Spacer(minLength: 0) (75, 0, 60, 20)\n"}),
    [](const auto& p) { return std::string(p.param.name); });

// Texts are measured with the real font, so these cases compare frames with the text's own size.
class TextLayout : public ::testing::Test {
  protected:
    // Every text test uses this one font, so frames can be compared with sizes measured through
    // sizeOf.
    static View label(std::string_view text) {
        return Text(text).font(Font::system(13, Font::Weight::semibold));
    }
    // Proposes a width, or none for the text's ideal one-line size, and never a height.
    static Size sizeOf(const View& view, std::optional<double> width) {
        return sizeThatFits(view, ProposedSize{width, std::nullopt}, anInstant);
    }
};

TEST_F(TextLayout, SpacerPushesTheTextToTheTrailingEdge) {
    const View row = HStack({Spacer(), label("Next chapter in")});
    // The fixed frame offers exactly the 150-wide canvas. The text keeps its ideal size at the
    // trailing end, and the spacer takes what is left less one default spacing.
    const LayoutNode laidOut = layout(row.frame({.width = 150}), {150, 40}, anInstant);
    const LayoutNode* text = laidOut.find("Text(");
    ASSERT_NE(text, nullptr);
    EXPECT_DOUBLE_EQ(text->frame.maxX(), 150);
    EXPECT_EQ(text->frame.size, sizeOf(label("Next chapter in"), std::nullopt));
    const LayoutNode* spacer = laidOut.find("Spacer");
    ASSERT_NE(spacer, nullptr);
    EXPECT_DOUBLE_EQ(spacer->frame.minX(), 0);
    EXPECT_DOUBLE_EQ(spacer->frame.maxX() + defaultStackSpacing, text->frame.minX());
}

TEST_F(TextLayout, WrapsToTheOfferedWidthAndStopsAtTheLineLimit) {
    const std::string sentence =
        "Read 1 chapter in 24h to get a reward that lasts for a very long time indeed";
    // One line's height is taken from a single short word, so multiples of it stand for whole
    // lines.
    const double lineHeight = sizeOf(label("Read"), std::nullopt).height;
    const Size oneLine = sizeOf(label(sentence), std::nullopt);
    // Unproposed, the sentence is wider than 120 on one line. Proposed 120, it wraps past two and
    // a half lines, and lineLimit(2) cuts it to exactly two.
    const Size wrapped = sizeOf(label(sentence), 120);
    const Size limited = sizeOf(label(sentence).lineLimit(2), 120);

    EXPECT_GT(oneLine.width, 120);
    EXPECT_DOUBLE_EQ(oneLine.height, lineHeight);
    EXPECT_LE(wrapped.width, 120);
    EXPECT_GT(wrapped.height, 2.5 * lineHeight) << "no line limit unless one is set";
    EXPECT_LE(limited.width, 120);
    EXPECT_NEAR(limited.height, 2 * lineHeight, 0.01);
}

TEST_F(TextLayout, StackSharesItsHeightAsItSharesItsWidth) {
    const std::string sentence =
        "Read 1 chapter in 24h to get a reward that lasts for a very long time indeed";
    const double lineHeight = sizeOf(label("Read"), std::nullopt).height;
    // Spacing 0 makes the heights add up to exactly the 3 lines offered. The short label is less
    // flexible, so it is served its one line first and the sentence gets the remaining two.
    const View column = VStack(HorizontalAlignment::leading, 0, {label(sentence), label("Chapter 12")});
    const LayoutNode laidOut =
        layout(column.frame({.width = 120, .height = 3 * lineHeight, .alignment = Alignment::top}),
               {120, 3 * lineHeight}, anInstant);
    const auto texts = laidOut.findAll("Text(");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NEAR(texts[1]->frame.height(), lineHeight, 0.01) << "the less flexible text keeps its line";
    EXPECT_NEAR(texts[0]->frame.height(), 2 * lineHeight, 0.01) << "the other shows the lines left";
    // The column fills the top-aligned frame, so the last text ends at the frame's bottom.
    EXPECT_NEAR(texts[1]->frame.maxY(), 3 * lineHeight, 0.01);
}

TEST_F(TextLayout, TextBesideATallerBoxShowsTheLinesTheRowHolds) {
    // The row is as tall whatever it is offered (the box decides): it is offered all the buttons below
    // it do not need, so its text shows all five lines, not the fewer of an even share.
    const std::string sentence =
        "Read 1 chapter in 24h to get a reward that lasts for a very long time indeed";
    const double lineHeight = sizeOf(label("Read"), std::nullopt).height;
    const View text = label(sentence).frame({.width = 120});
    // Guards the premise: at 120 wide the sentence needs exactly five lines.
    ASSERT_NEAR(sizeOf(text, std::nullopt).height, 5 * lineHeight, 0.01);
    // Two points above five lines make the box, not the text, the row's tallest child.
    const double rowHeight = 5 * lineHeight + 2;
    const View card =
        VStack(HorizontalAlignment::leading, 0,
               {HStack(VerticalAlignment::top, std::nullopt, {box(51, rowHeight), text}), box(100, 40)});
    // The canvas is exactly the row plus the 40-high box, so the row is offered its full height.
    const LayoutNode laidOut = layout(card, {200, rowHeight + 40}, anInstant);
    const LayoutNode* shown = laidOut.find("Text(");
    ASSERT_NE(shown, nullptr);
    EXPECT_NEAR(shown->frame.height(), 5 * lineHeight, 0.01);
}

TEST_F(TextLayout, MonospacedDigitsAreAllOneWidth) {
    // Sizes one string at 30 points with an empty proposal, with or without monospaced digits.
    const auto width = [](std::string_view text, bool monospaced) {
        const View timer = Text(text).font(Font::system(30, Font::Weight::semibold));
        return sizeThatFits(monospaced ? timer.monospacedDigit() : timer, {}, anInstant).width;
    };
    // Both strings place digits and colons alike, so only the digits' own widths can differ.
    EXPECT_NE(width("1:11:11", false), width("1:00:00", false));
    EXPECT_DOUBLE_EQ(width("1:11:11", true), width("1:00:00", true));
}

TEST_F(TextLayout, TimerShowsTheTimeLeftAtLayout) {
    const View timer =
        Text(TimerInterval{anInstant, foundation::Date(anInstant.timeIntervalSince1970() + 5400)});
    // An interval of 5400 seconds shows as 1:30:00 at its start. With half a second left, the same
    // view shows 0:00, with no hours field.
    EXPECT_EQ(layout(timer, {200, 50}, anInstant).text(), "1:30:00");
    EXPECT_EQ(layout(timer, {200, 50}, foundation::Date(anInstant.timeIntervalSince1970() + 5399.5)).text(),
              "0:00");
}

TEST(ImageLayout, AspectFillCoversItsFrameCentred) {
    tarn::testing::TempDir folder;
    // The PNG is 300 × 200 pixels, black on the left half and white on the right.
    const auto file = ImageFile::open(tarn::testing::writeTwoColorPNG(folder.path() / "cover.png", 300, 200,
                                                                      Color::black(), Color::white()));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->pixelSize(), (Size{300, 200}));
    const View cover = Image(*file)
                           .resizable()
                           .aspectRatio(std::nullopt, ContentMode::fill)
                           .frame({.width = 51, .height = 81});
    // Fill scales by the larger ratio, max(51/300, 81/200) = 0.405, giving 121.5 × 81. Centred, it
    // starts at (51 - 121.5) / 2 = -35.25 and overhangs the frame on both sides.
    const LayoutNode laidOut = layout(cover, {51, 81}, anInstant);
    const LayoutNode* image = laidOut.find("Image(");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(laidOut.frame, (Rect{{0, 0}, {51, 81}}));
    EXPECT_EQ(image->frame, (Rect{{-35.25, 0}, {121.5, 81}}));
}

TEST(ImageLayout, MissingAssetOrFileIsNoImage) {
    tarn::testing::TempDir folder;
    std::filesystem::create_directories(folder.path() / "dir");
    { std::ofstream(folder.path() / "notes.png") << "not an image"; }
    // A missing path, a folder, and a file whose bytes are not a PNG each open to nothing. An
    // asset name with a parent-folder step also yields nothing.
    EXPECT_FALSE(ImageFile::open(folder.path() / "missing.png"));
    EXPECT_FALSE(ImageFile::open(folder.path() / "dir"));
    EXPECT_FALSE(ImageFile::open(folder.path() / "notes.png"));
    EXPECT_FALSE(ImageFile::asset("../Info"));
}

struct CornerCase {
    const char* name;
    Size corner;
    Size rect;
    // The corner size expected after clamping.
    Size limited;
};

class CornerLimit : public ::testing::TestWithParam<CornerCase> {};

TEST_P(CornerLimit, IsHalfTheShorterSideAtMost) {
    // The corner is capped at half the rect's shorter side. A 50 corner on a 32-high rect gives
    // 16; a 12 corner on 51 × 81 stays 12, since half of 51 is 25.5; a 0 corner stays 0.
    EXPECT_EQ(detail::limitedCornerSize(GetParam().corner, GetParam().rect), GetParam().limited);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CornerLimit,
                         ::testing::Values(CornerCase{"ButtonEnds", {50, 50}, {150, 32}, {16, 16}},
                                           CornerCase{"CoverCorners", {12, 12}, {51, 81}, {12, 12}},
                                           CornerCase{"Square", {0, 0}, {51, 81}, {0, 0}}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace ui
