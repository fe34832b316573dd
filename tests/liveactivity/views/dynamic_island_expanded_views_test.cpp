/*
 * Checks the four expanded Dynamic Island views against the documents they are built from. A
 * parameterized suite builds each view from a countdown document and a rewards document that carry
 * the same button flags, and requires both to give the same outline. It then lays out the
 * countdown one in a 364 × 160 canvas and compares the button texts and the remaining texts, in
 * order. Further tests pin the book-info block's outline, the 4-point drop of the right block's
 * label, the 15-point rise of cover and logo above their rows, and the 100-point minimum height. A
 * last test matches each view with a committed reference picture drawn on black.
 */
#include "liveactivity/views/dynamic_island_expanded_views.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "activity_documents.hpp"
#include "presentation_fixture.hpp"

namespace tarn {
namespace {

using testing::Buttons;
using testing::document;
using testing::kAnother;
using testing::kContinue;
using testing::kUnlocked;
using testing::pixelAtPoint;
using testing::PresentationTest;

// The texts of the buttons drawn, left to right.
std::vector<std::string> buttonTexts(const ui::LayoutNode& root) {
    std::vector<std::string> texts;
    // findAll walks the laid-out tree, and the order of its results is the order the texts are
    // compared in; each Link contributes the text of its first Text descendant.
    for (const ui::LayoutNode* link : root.findAll("Link(")) {
        texts.push_back(link->find("Text(")->text());
    }
    return texts;
}

// Which button view each view shows for which document, which flag reaches the rewards block and
// the buttons, and which texts the row's right block shows. `type` is never read.
struct ExpandedCase {
    const char* name;
    // Builds the view under test from a document; taking ActivityState by value lets make() move
    // it into the view's constructor.
    std::function<ui::View(ActivityState)> view;
    // Flags handed to document(); each case switches off single buttons by designated
    // initializers, and the others keep their defaults.
    Buttons buttons;
    // Texts of the Link nodes in layout order, empty when the flags leave the view no button view.
    std::vector<std::string> expectedButtons;
    std::vector<std::string> expectedTexts;  // every text of the view apart from the buttons', in order
};

class ExpandedViewRules : public PresentationTest, public ::testing::WithParamInterface<ExpandedCase> {};

TEST_P(ExpandedViewRules, ShowTheButtonViewAndTextsTheirDocumentCallsFor) {
    const auto& c = GetParam();
    // Only the countdown document is laid out; the rewards document serves to show that the
    // outline does not depend on the ActivityType.
    const ui::View countdown = c.view(document(ActivityType::countdown, c.buttons));
    EXPECT_EQ(c.view(document(ActivityType::rewards, c.buttons)).outline(), countdown.outline())
        << "the view does not look at the type";
    const ui::LayoutNode laidOut = ui::layout(countdown, {364, 160});
    EXPECT_EQ(buttonTexts(laidOut), c.expectedButtons);
    std::vector<std::string> texts;
    for (const ui::LayoutNode* text : laidOut.findAll("Text(")) {
        texts.push_back(text->text());
    }
    // findAll also lists the Text nodes inside the Links, so dropping as many trailing entries as
    // there are button texts leaves the view's own texts; with no buttons nothing is dropped.
    texts.resize(texts.size() - c.expectedButtons.size());  // the buttons come last
    EXPECT_EQ(texts, c.expectedTexts);
}

template <typename T>
std::function<ui::View(ActivityState)> make() {
    return [](ActivityState d) { return ui::View(T(std::move(d))); };
}

const std::vector<std::string> kCountdownTexts{"The Glass Orchard", "Chapter 12", "Next Chapter in",
                                               "1:00:00"};
const std::vector<std::string> kUnlockedTexts{"The Glass Orchard", "Chapter 12", "Next Chapter", "Unlocked"};
const std::vector<std::string> kRewardsTexts{"Read 1 chapter in 24h to get a reward", "Remaining", "1:00:00"};
// The time-over view shows "Time is over" where the running view shows "Remaining", and 00:00
// where it shows 1:00:00.
const std::vector<std::string> kTimeOverTexts{"Read 1 chapter in 24h to get a reward", "Time is over",
                                              "00:00"};

// Each view gets a case with default flags and one with flags that leave it no button view, and
// the test names come from the case names through the last lambda; the time-over view's buttons
// read Claim and Later rather than Continue and Another story.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandedViewRules,
    ::testing::Values(
        ExpandedCase{"Countdown",
                     make<DynamicIslandExpandedView>(),
                     {},
                     {"Continue", "Another story"},
                     kCountdownTexts},
        ExpandedCase{"CountdownWithoutTheSecondButton",
                     make<DynamicIslandExpandedView>(),
                     {.startAnotherStoryButton = false},
                     {},
                     kCountdownTexts},
        ExpandedCase{"Unlocked", make<DynamicIslandExpandedUnlocked>(), {}, {"Read now"}, kUnlockedTexts},
        ExpandedCase{"UnlockedIgnoresTheRowButtons",
                     make<DynamicIslandExpandedUnlocked>(),
                     {.unlockedButton = false},
                     {},
                     kUnlockedTexts},
        ExpandedCase{"Rewards",
                     make<RewardsDynamicIslandExpandedView>(),
                     {},
                     {"Continue", "Another story"},
                     kRewardsTexts},
        ExpandedCase{"RewardsWithoutTheFirstButton",
                     make<RewardsDynamicIslandExpandedView>(),
                     {.continueButton = false},
                     {},
                     kRewardsTexts},
        ExpandedCase{"RewardsTimeOver",
                     make<RewardsDynamicIslandExpandedTimeIsOverView>(),
                     {},
                     {"Claim", "Later"},
                     kTimeOverTexts},
        ExpandedCase{"RewardsTimeOverWithoutButtons",
                     make<RewardsDynamicIslandExpandedTimeIsOverView>(),
                     {.continueButton = false, .startAnotherStoryButton = false},
                     {},
                     kTimeOverTexts}),
    [](const auto& p) { return std::string(p.param.name); });

class ExpandedViews : public PresentationTest {};

TEST_F(ExpandedViews, BookInfoBlockTree) {
    // No cover file is written before this test, and the expected outline holds an asset image
    // rather than the file.
    const DynamicIslandExpandedBookInfoView view("orchard.png", "The Glass Orchard",
                                                 document(ActivityType::countdown, {}).translation);
    // The -15 top padding lifts the cover above the row, and the 4-point padding lowers the two
    // texts; the tests below check both in laid-out frames.
    EXPECT_EQ(ui::View(view).outline(),
              "HStack(alignment: top, spacing: default)\n"
              "  Padding(top: -15, leading: 0, bottom: 0, trailing: 0)\n"
              "    ClipShape(RoundedRectangle(12 x 12, continuous))\n"
              "      Frame(width: 51, height: 81, alignment: center)\n"
              "        AspectRatio(nil, fill)\n"
              "          Image(asset: \"quorvia_logo\").resizable(stretch)\n"
              "  Padding(top: 4, leading: 0, bottom: 0, trailing: 0)\n"
              "    VStack(alignment: leading, spacing: default)\n"
              "      FlexibleFrame(maxWidth: infinity, alignment: leading)\n"
              "        Padding(top: 0, leading: 0, bottom: 1, trailing: 0)\n"
              "          ForegroundColor(#FFFFFF)\n"
              "            Font(system 13 semibold default)\n"
              "              Text(verbatim: \"The Glass Orchard\")\n"
              "      FlexibleFrame(maxWidth: infinity, alignment: leading)\n"
              "        ForegroundColor(#FFFFFF opacity 0.7)\n"
              "          Font(system 13 semibold default)\n"
              "            Text(verbatim: \"Chapter 12\")\n");
}

TEST_F(ExpandedViews, CountdownBlocksSitFourPointsBelowTheRowTop) {
    // Both countdown-type views share the row layout, so one loop checks each.
    for (const ui::View& view :
         {ui::View(DynamicIslandExpandedView(document(ActivityType::countdown, {}))),
          ui::View(DynamicIslandExpandedUnlocked(document(ActivityType::countdown, {})))}) {
        const ui::LayoutNode laidOut = ui::layout(view, {364, 160});
        const ui::LayoutNode* row = laidOut.find("HStack(alignment: top");
        // The row's last child is its trailing block; its first Text must start exactly 4 points
        // below the row's top edge.
        const ui::LayoutNode& block = row->children.back();
        const ui::LayoutNode* label = block.find("Text(");
        EXPECT_DOUBLE_EQ(label->frame.minY() - row->frame.minY(), 4) << block.outline();
    }
}

TEST_F(ExpandedViews, CoverAndLogoReachAboveTheirRows) {
    const ui::View countdown = DynamicIslandExpandedView(document(ActivityType::countdown, {}));
    const ui::LayoutNode a = ui::layout(countdown, {364, 160});
    const ui::LayoutNode* row = a.find("HStack(alignment: top");
    // The cover's clip frame starts 15 points above the row, so the negative padding moves only
    // the cover and not the row's top.
    EXPECT_DOUBLE_EQ(a.find("ClipShape(RoundedRectangle(12")->frame.minY(), row->frame.minY() - 15);

    const ui::View rewards = RewardsDynamicIslandExpandedView(document(ActivityType::rewards, {}));
    const ui::View withoutButtons =
        RewardsDynamicIslandExpandedView(document(ActivityType::rewards, {.continueButton = false}));
    // Laid out in a canvas only 60 tall, the rewards view with its first button off still takes
    // 100 points of height and the full 364 of width.
    EXPECT_EQ(ui::layout(withoutButtons, {364, 60}).frame.size, (ui::Size{364, 100}))
        << "never less than 100 points, all the width";
    const ui::Size canvas{364, 160};
    const ui::LayoutNode b = ui::layout(rewards, canvas);
    const ui::LayoutNode* rewardsRow = b.find("HStack(alignment: top");
    // The rewards logo is found by its 20 × 22 frame and must rise 15 points above its row, as the
    // cover does.
    const ui::LayoutNode* logo = b.find("Frame(width: 20, height: 22");
    EXPECT_DOUBLE_EQ(logo->frame.minY(), rewardsRow->frame.minY() - 15);
    EXPECT_DOUBLE_EQ(logo->frame.maxX(), b.frame.maxX() - 8) << "8 points from the trailing edge";

    // The island has no background of its own: only the logo's tile is drawn above the row.
    const ui::PixelBuffer pixels =
        snapshot(rewards, canvas, "rewards_dynamic_island_expanded_view", testing::Backdrop::none);
    // pixelAtPoint scales points by 3; the sample lies 10 points in and 2 points down inside the
    // 22-point-tall logo, which is still above the row's top.
    const ui::Pixel tile = pixelAtPoint(pixels, logo->frame.minX() + 10, logo->frame.minY() + 2);
    EXPECT_EQ(tile.alpha, 255);
    EXPECT_GT(tile.green, tile.red + 60) << "the logo, above the row";
    // Point (4, 2), near the canvas's top-left corner, is painted by nothing, so its alpha stays
    // 0.
    EXPECT_EQ(pixelAtPoint(pixels, 4, 2).alpha, 0);
}

TEST_F(ExpandedViews, LookLikeTheirReferencePictures) {
    // A 300 × 450 two-colour cover is written into the test's app-group container before any view
    // is built.
    writeCover("orchard.png", 300, 450, ui::Color::sRGB(0.2, 0.33, 0.67), ui::Color::sRGB(0.88, 0.63, 0.19));
    // The island is black: drawn on black with room above for what reaches over the rows.
    const auto keep = [&](const ui::View& view, const char* name) {
        // 20 points of top padding and a 180-point canvas, 20 more than elsewhere, leave room for
        // the cover and logo that rise 15 points over their rows.
        expectLooksLikeReference(ui::VStack({view}).padding(ui::Edge::top, 20), {364, 180}, name,
                                 testing::Backdrop::black);
    };
    keep(DynamicIslandExpandedView(document(ActivityType::countdown, {})), "dynamic_island_expanded_view");
    keep(DynamicIslandExpandedUnlocked(document(ActivityType::countdown, {})),
         "dynamic_island_expanded_unlocked");
    keep(RewardsDynamicIslandExpandedView(document(ActivityType::rewards, {})),
         "rewards_dynamic_island_expanded_view_on_black");
    keep(RewardsDynamicIslandExpandedTimeIsOverView(document(ActivityType::rewards, {})),
         "rewards_dynamic_island_expanded_time_is_over_view");
}

}  // namespace
}  // namespace tarn
