/*
 * Checks the two button views against their outline trees, their laid-out frames and their
 * rendered pixels. ButtonsView puts two ButtonEntry values side by side under an 8-point top
 * padding. Its left entry gets a green gradient face with black text, and its right entry a
 * translucent white face. UnlockedButtonView shows a single entry as the gradient button. An entry
 * whose link is empty or not a URL becomes a red "Invalid URL" notice in place of its Link.
 * PresentationTest supplies setSystemVersion, the pixel helpers and expectLooksLikeReference used
 * throughout.
 */
#include "liveactivity/views/button_views.hpp"

#include <gtest/gtest.h>

#include "presentation_fixture.hpp"

namespace tarn {
namespace {

using testing::near;
using testing::pixelAtPoint;
using testing::PresentationTest;

// The row offered to ButtonsView in the layout cases: 364 points wide and 80 high, more than the
// 8-point padding plus a 32-point button needs.
const ui::Size kRow{364, 80};

// Builds a ButtonEntry from its finish label, its label and its link, in that order. std::nullopt
// means the entry has no finish label, which differs from an empty one (see
// TimeOverEmptyFinishLabelKeepsTheButton).
ButtonEntry entry(std::optional<std::string> finishLabel, std::string label, std::string link) {
    return ButtonEntry(std::move(finishLabel), std::move(label), std::move(link));
}

class ButtonViews : public PresentationTest {};

// The left link is valid and the right one cannot be parsed, so the tree shows the gradient face
// on the left and the notice on the right. The notice carries no Link and sets its font outside
// its colour, the reverse order of a button face.
TEST_F(ButtonViews, ButtonsViewTree) {
    const ButtonsView view(entry(std::nullopt, "Continue", "tarn://read/1"),
                           entry(std::nullopt, "Another story", "not a url"), false);
    EXPECT_EQ(ui::View(view).outline(),
              "Padding(top: 8, leading: 0, bottom: 0, trailing: 0)\n"
              "  HStack(alignment: center, spacing: default)\n"
              "    Link(\"tarn://read/1\")\n"
              "      ClipShape(RoundedRectangle(50 x 50, continuous))\n"
              "        Background(LinearGradient(#1B985E, #21D07E from (0.5, 0) to (0.5, 1)), "
              "ignoresSafeArea: all)\n"
              "          FlexibleFrame(maxWidth: infinity, minHeight: 32, alignment: center)\n"
              "            ForegroundColor(#000000)\n"
              "              Font(system 13 semibold default)\n"
              "                Text(verbatim: \"Continue\")\n"
              "    FlexibleFrame(maxWidth: infinity, minHeight: 32, alignment: center)\n"
              "      Font(system 13 semibold default)\n"
              "        ForegroundColor(#FF3B30)\n"
              "          Text(key: \"Invalid URL\")\n");
    // An empty left link with a valid right one shows that the right slot keeps the secondary
    // face, white at 0.2 opacity with text at 0.7 opacity, even when the left slot is only a
    // notice.
    const ButtonsView secondary(entry(std::nullopt, "Continue", ""),
                                entry(std::nullopt, "Another story", "tarn://new"), false);
    const std::string outline = ui::View(secondary).outline();
    // Only the right slot's lines are searched for, as a substring with their four-space indent;
    // the whole outline is printed when they are missing.
    EXPECT_NE(outline.find("    Link(\"tarn://new\")\n"
                           "      ClipShape(RoundedRectangle(50 x 50, continuous))\n"
                           "        Background(#FFFFFF opacity 0.2, ignoresSafeArea: all)\n"
                           "          FlexibleFrame(maxWidth: infinity, minHeight: 32, alignment: center)\n"
                           "            ForegroundColor(#FFFFFF opacity 0.7)\n"),
              std::string::npos)
        << outline;
}

// Unlike ButtonsView, this view puts its Link outermost and the padding inside it. With an empty
// link the padding wraps the notice directly and no Link appears.
TEST_F(ButtonViews, UnlockedButtonViewTree) {
    const UnlockedButtonView view(entry("Finished", "Read now", "tarn://read/2"));
    EXPECT_EQ(
        ui::View(view).outline(),
        "Link(\"tarn://read/2\")\n"
        "  Padding(top: 8, leading: 0, bottom: 0, trailing: 0)\n"
        "    ClipShape(RoundedRectangle(50 x 50, continuous))\n"
        "      Background(LinearGradient(#1B985E, #21D07E from (0.5, 0) to (0.5, 1)), ignoresSafeArea: all)\n"
        "        FlexibleFrame(maxWidth: infinity, minHeight: 32, alignment: center)\n"
        "          ForegroundColor(#000000)\n"
        "            Font(system 13 semibold default)\n"
        "              Text(verbatim: \"Read now\")\n")
        << "the padded strip belongs to the link; finish_label is never shown";
    EXPECT_EQ(ui::View(UnlockedButtonView(entry(std::nullopt, "Read now", ""))).outline(),
              "Padding(top: 8, leading: 0, bottom: 0, trailing: 0)\n"
              "  FlexibleFrame(maxWidth: infinity, minHeight: 32, alignment: center)\n"
              "    Font(system 13 semibold default)\n"
              "      ForegroundColor(#FF3B30)\n"
              "        Text(key: \"Invalid URL\")\n");
}

// What each slot of the row becomes: its link (or the notice) and its text.
struct RowCase {
    const char* name;
    ButtonEntry left;
    ButtonEntry right;
    // Passed to ButtonsView; when true, an entry that has a finish label shows that label instead
    // of its label.
    bool timeIsOver;
    const char* leftSlot;  // the slot's line in the outline
    // Expected text inside the left slot: the label, the finish label, or "Invalid URL" for a
    // notice.
    const char* leftText;
    const char* rightSlot;
    const char* rightText;
};

class ButtonsViewRules : public PresentationTest, public ::testing::WithParamInterface<RowCase> {};

// Lays the row out in kRow and checks each slot on its own, so one entry's link or text must never
// leak into the other slot.
TEST_P(ButtonsViewRules, ChooseEachSlotAndLabelFromItsOwnEntry) {
    const auto& c = GetParam();
    const ui::LayoutNode laidOut = ui::layout(ButtonsView(c.left, c.right, c.timeIsOver), kRow);
    const auto& slots = laidOut.children.at(0).children;  // padding > stack > slots
    ASSERT_EQ(slots.size(), 2u) << laidOut.outline();
    EXPECT_EQ(slots[0].description, c.leftSlot);
    // find returns the first node whose line starts with "Text(": the button's caption or the
    // notice's key.
    EXPECT_EQ(slots[0].find("Text(")->text(), c.leftText);
    EXPECT_EQ(slots[1].description, c.rightSlot);
    EXPECT_EQ(slots[1].find("Text(")->text(), c.rightText);
    // The row is shared evenly, notice or button, and no slot is lower than 32 points.
    EXPECT_DOUBLE_EQ(slots[0].frame.width(), slots[1].frame.width());
    EXPECT_DOUBLE_EQ(slots[0].frame.height(), 32);
    EXPECT_DOUBLE_EQ(slots[1].frame.height(), 32);
}

// The line a notice slot shows in place of Link(...): the bare frame that keeps the notice as wide
// and as high as a button.
constexpr const char* kNotice = "FlexibleFrame(maxWidth: infinity, minHeight: 32, alignment: center)";

// Each case is named by its name field. An empty finish label still yields a Link, with empty
// text. Links that are empty or contain a space yield the notice, on either side or on both.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonsViewRules,
    ::testing::Values(RowCase{"TimeRunningShowsLabels", entry("Done", "Continue", "tarn://a"),
                              entry("Over", "New", "tarn://b"), false, "Link(\"tarn://a\")", "Continue",
                              "Link(\"tarn://b\")", "New"},
                      RowCase{"TimeOverUsesFinishLabelWhereThereIsOne", entry("Done", "Continue", "tarn://a"),
                              entry(std::nullopt, "New", "tarn://b"), true, "Link(\"tarn://a\")", "Done",
                              "Link(\"tarn://b\")", "New"},
                      RowCase{"TimeOverBothFinishLabels", entry("Done", "Continue", "tarn://a"),
                              entry("Over", "New", "tarn://b"), true, "Link(\"tarn://a\")", "Done",
                              "Link(\"tarn://b\")", "Over"},
                      RowCase{"TimeOverEmptyFinishLabelKeepsTheButton", entry("", "Continue", "tarn://a"),
                              entry(std::nullopt, "New", "tarn://b"), true, "Link(\"tarn://a\")", "",
                              "Link(\"tarn://b\")", "New"},
                      RowCase{"EmptyLeftLinkGivesTheNotice", entry(std::nullopt, "Continue", ""),
                              entry(std::nullopt, "New", "https://tarn.app/new"), false, kNotice,
                              "Invalid URL", "Link(\"https://tarn.app/new\")", "New"},
                      RowCase{"RightLinkWithASpace", entry(std::nullopt, "Continue", "tarn://a"),
                              entry(std::nullopt, "New", "tarn://new story"), false, "Link(\"tarn://a\")",
                              "Continue", kNotice, "Invalid URL"},
                      RowCase{"BothLinksEmpty", entry(std::nullopt, "Continue", ""),
                              entry(std::nullopt, "New", ""), false, kNotice, "Invalid URL", kNotice,
                              "Invalid URL"}),
    [](const auto& p) { return std::string(p.param.name); });

// A label too long for one line in half of the 364-point row wraps, so its slot grows past the
// 32-point minimum.
TEST_F(ButtonViews, LongLabelMakesItsButtonTaller) {
    const std::string longLabel = "Continue reading the story where you left it last night before sleeping";
    const ui::LayoutNode laidOut = ui::layout(ButtonsView(entry(std::nullopt, longLabel, "tarn://a"),
                                                          entry(std::nullopt, "New", "tarn://b"), false),
                                              kRow);
    const auto& slots = laidOut.children.at(0).children;
    EXPECT_GT(slots[0].frame.height(), 32);
    EXPECT_EQ(slots[1].frame.height(), 32) << "only a minimum height: the neighbour keeps its own";
    // The right slot's centre is its top plus 16, half of 32. It must match the left slot's top
    // plus half its grown height, which is what the HStack's centre alignment gives.
    EXPECT_DOUBLE_EQ(slots[1].frame.minY() + 16, slots[0].frame.minY() + slots[0].frame.height() / 2)
        << "centred beside the taller one";
}

// On system 16.1 both views collapse to EmptyView and ask for no space in a 364 by 80 proposal.
TEST_F(ButtonViews, DrawNothingOnAnOlderSystem) {
    setSystemVersion("16.1");
    const ButtonEntry button = entry(std::nullopt, "Continue", "tarn://a");
    for (const ui::View& view :
         {ui::View(ButtonsView(button, button, false)), ui::View(UnlockedButtonView(button))}) {
        EXPECT_EQ(view.outline(), "EmptyView\n");
        EXPECT_EQ(ui::sizeThatFits(view, {364, 80}), (ui::Size{0, 0}));
    }
}

TEST_F(ButtonViews, FacesAndNoticeLookTheirPart) {
    // Drawn on a transparent canvas, so that the secondary face's translucency shows. The view is
    // kept while its laid-out tree is drawn.
    const ui::View view =
        ButtonsView(entry(std::nullopt, "", "tarn://a"), entry(std::nullopt, "", "tarn://b"), false);
    // Empty labels leave only the faces, so the sampled pixels carry no text.
    const ui::LayoutNode laidOut = ui::layout(view, {200, 40});
    const auto& slots = laidOut.children.at(0).children;
    const ui::PixelBuffer pixels = ui::render(laidOut, {200, 40});
    const ui::Rect left = slots[0].frame;
    const ui::Rect right = slots[1].frame;
    const double middleX = left.minX() + left.width() / 2;
    // Samples 0.1 point inside the top and bottom edges, where the vertical gradient is at its
    // first and its last colour.
    EXPECT_TRUE(near(pixelAtPoint(pixels, middleX, left.minY() + 0.1), {0x1B, 0x98, 0x5E, 255}))
        << "the gradient starts at the top";
    EXPECT_TRUE(near(pixelAtPoint(pixels, middleX, left.maxY() - 0.1), {0x21, 0xD0, 0x7E, 255}))
        << "and ends at the bottom";
    // Half a point in from the corner falls outside the rounded end, so the transparent canvas
    // shows through with alpha 0.
    EXPECT_EQ(pixelAtPoint(pixels, left.minX() + 0.5, left.minY() + 0.5).alpha, 0) << "fully rounded ends";
    // White at 0.2 opacity over a transparent canvas gives alpha 51, which is 0.2 times 255,
    // sampled at the face's centre 16 points down.
    EXPECT_TRUE(
        near(pixelAtPoint(pixels, right.minX() + right.width() / 2, right.minY() + 16), {255, 255, 255, 51}))
        << "translucent white";
    EXPECT_EQ(pixelAtPoint(pixels, right.maxX() - 0.5, right.minY() + 0.5).alpha, 0);

    // The notice: red text on nothing.
    const ui::View notice = UnlockedButtonView(entry(std::nullopt, "Read", ""));
    // Renders straight from the view at 200 by 40, without a separate layout step.
    const ui::PixelBuffer noticePixels = ui::render(notice, {200, 40});
    // A pixel with alpha of at least 128 counts as red when it is within 3 of the system red (255,
    // 59, 48). The expected alpha is the pixel's own, so only the colour is compared.
    int red = 0;
    int other = 0;
    for (int y = 0; y < noticePixels.height(); ++y) {
        for (int x = 0; x < noticePixels.width(); ++x) {
            const ui::Pixel p = noticePixels.pixel(x, y);
            if (p.alpha < 128) {
                continue;  // antialiased edges: their colour is rounded
            }
            (near(p, {255, 59, 48, p.alpha}, 3) ? red : other) += 1;
        }
    }
    EXPECT_GT(red, 100) << "the notice's text is the system red";
    EXPECT_EQ(other, 0) << "no background, no other colour";
}

// Each call renders the view at 364 by 60 and compares it with the stored picture of the given
// name. The second and fourth pictures cover a time-over row with an invalid right link, and an
// unlocked button whose link is empty.
TEST_F(ButtonViews, LookLikeTheirReferencePictures) {
    expectLooksLikeReference(ButtonsView(entry(std::nullopt, "Continue reading", "tarn://read/1"),
                                         entry(std::nullopt, "Start another story", "tarn://stories"), false),
                             {364, 60}, "buttons_view");
    expectLooksLikeReference(ButtonsView(entry("Claim reward", "Continue reading", "tarn://read/1"),
                                         entry(std::nullopt, "Start another story", ""), true),
                             {364, 60}, "buttons_view_time_over_invalid_right");
    expectLooksLikeReference(UnlockedButtonView(entry("Done", "Read chapter 2", "tarn://read/2")), {364, 60},
                             "unlocked_button_view");
    expectLooksLikeReference(UnlockedButtonView(entry(std::nullopt, "Read chapter 2", "")), {364, 60},
                             "unlocked_button_view_invalid");
}

}  // namespace
}  // namespace tarn
