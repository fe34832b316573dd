/*
 * Checks the four lock-screen views by comparing each with a card assembled from its building
 * blocks. lockScreenCard takes a left view, a right view and an optional button view, and each
 * case supplies the functions that build these from a document. Each view must match that card for
 * a countdown document and a rewards document alike. Further tests pin the card's outline, its
 * 100-point minimum height, 11-point side padding and vertical centring, and its background colour
 * in rendered pixels. They also check that long texts keep cover and buttons whole within a 360 ×
 * 160 card, and that each view matches its reference picture.
 */
#include "liveactivity/views/lock_screen_views.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "activity_documents.hpp"
#include "liveactivity/views/activity_buttons.hpp"
#include "liveactivity/views/book_info_views.hpp"
#include "liveactivity/views/button_views.hpp"
#include "liveactivity/views/countdown_blocks.hpp"
#include "presentation_fixture.hpp"

namespace tarn {
namespace {

using testing::Buttons;
using testing::document;
using testing::kAnother;
using testing::kContinue;
using testing::kUnlocked;
using testing::near;
using testing::pixelAtPoint;
using testing::PresentationTest;

class LockScreenViews : public PresentationTest {};

TEST_F(LockScreenViews, CardTree) {
    // Without a button view the card puts an EmptyView between the row and the lower spacer; the
    // Spacers above and below centre the row vertically.
    EXPECT_EQ(lockScreenCard(ui::Text("left"), ui::Text("right"), std::nullopt).outline(),
              "Background(#1B1B1C, ignoresSafeArea: all)\n"
              "  FlexibleFrame(maxWidth: infinity, minHeight: 100, alignment: leading)\n"
              "    Padding(top: 0, leading: 11, bottom: 0, trailing: 11)\n"
              "      VStack(alignment: center, spacing: 4)\n"
              "        Spacer(minLength: default)\n"
              "        HStack(alignment: top, spacing: default)\n"
              "          Text(verbatim: \"left\")\n"
              "          Text(verbatim: \"right\")\n"
              "        EmptyView\n"
              "        Spacer(minLength: default)\n");
}

// Which blocks and which button view each view builds from which document: the expected card is
// made of the blocks, given exactly the values the view must hand them.
struct LockScreenCase {
    const char* name;
    std::function<ui::View(ActivityState)> view;
    Buttons buttons;
    // Third argument to document(); the RewardsWithoutRewardsTexts case sets it false and still
    // expects the same blocks, built from that same document.
    bool withRewardsTexts;
    // The left, right and button functions each receive the document the view is given, so the
    // expected card uses exactly the values the view must hand its blocks.
    std::function<ui::View(const ActivityState&)> left;
    std::function<ui::View(const ActivityState&)> right;
    std::function<std::optional<ui::View>(const ActivityState&)> buttonView;
};

class LockScreenViewRules : public PresentationTest, public ::testing::WithParamInterface<LockScreenCase> {};

TEST_P(LockScreenViewRules, BuildTheCardFromTheirBlocksWhateverTheType) {
    const auto& c = GetParam();
    // The expected card is built once from the countdown document, and the rewards document must
    // produce the very same outline.
    const ActivityState countdown = document(ActivityType::countdown, c.buttons, c.withRewardsTexts);
    const std::string expected =
        lockScreenCard(c.left(countdown), c.right(countdown), c.buttonView(countdown)).outline();
    EXPECT_EQ(c.view(countdown).outline(), expected);
    EXPECT_EQ(c.view(document(ActivityType::rewards, c.buttons, c.withRewardsTexts)).outline(), expected)
        << "the view does not look at the type";
}

ui::View bookInfo(const ActivityState& d) {
    // The book-info block takes the series' cover and title and the document's translation.
    return BookInfoView(d.series().cover, d.series().title, d.translation);
}
ui::View countdown(const ActivityState& d) {
    // The countdown block must get the series' next release timestamp, the translation and 12.
    return CountdownView(d.series().nextReleaseTs, d.translation, 12);
}
ui::View unlocked(const ActivityState& d) {
    return CountdownViewUnlocked(d.translation, 12);
}
ui::View logo(const ActivityState&) {
    return rewardsLogo();
}
std::function<ui::View(const ActivityState&)> rewardsBlock(bool timeIsOver) {
    // timeIsOver is captured so one function serves both rewards views; the final false is the
    // value each of them must pass.
    return [timeIsOver](const ActivityState& d) {
        return BookInfoRewardsView(d.series().cover, d.rewardsTranslation, d.series().nextReleaseTs,
                                   timeIsOver, false);
    };
}
std::function<std::optional<ui::View>(const ActivityState&)> buttonRow(bool timeIsOver) {
    // The row's texts are the fixture's constants, not the document's, and its third argument
    // follows timeIsOver, true only for the time-over view.
    return [timeIsOver](const ActivityState&) {
        return std::optional<ui::View>(ButtonsView(kContinue, kAnother, timeIsOver));
    };
}
std::optional<ui::View> unlockedButton(const ActivityState&) {
    // Wrapped in an optional by conversion, since every button function must return the same type.
    return ui::View(UnlockedButtonView(kUnlocked));
}
std::optional<ui::View> noButtons(const ActivityState&) {
    // Stands for every set of flags that leaves a view without buttons, so lockScreenCard receives
    // std::nullopt.
    return std::nullopt;
}

template <typename T>
std::function<ui::View(ActivityState)> make() {
    return [](ActivityState d) { return ui::View(T(std::move(d))); };
}

// With either row button off, a case expects no button view at all rather than a single button,
// and the unlocked view depends only on unlockedButton.
INSTANTIATE_TEST_SUITE_P(
    Cases, LockScreenViewRules,
    ::testing::Values(
        LockScreenCase{"Countdown", make<LockScreenView>(), {}, true, bookInfo, countdown, buttonRow(false)},
        LockScreenCase{"CountdownWithoutTheSecondButton",
                       make<LockScreenView>(),
                       {.startAnotherStoryButton = false},
                       true,
                       bookInfo,
                       countdown,
                       noButtons},
        LockScreenCase{"CountdownWithOnlyTheUnlockedButton",
                       make<LockScreenView>(),
                       {.continueButton = false, .startAnotherStoryButton = false},
                       true,
                       bookInfo,
                       countdown,
                       noButtons},
        LockScreenCase{
            "Unlocked", make<LockScreenViewUnlocked>(), {}, true, bookInfo, unlocked, unlockedButton},
        LockScreenCase{"UnlockedWithoutItsButton",
                       make<LockScreenViewUnlocked>(),
                       {.unlockedButton = false},
                       true,
                       bookInfo,
                       unlocked,
                       noButtons},
        LockScreenCase{
            "Rewards", make<LockScreenRewardsView>(), {}, true, rewardsBlock(false), logo, buttonRow(false)},
        LockScreenCase{"RewardsWithoutTheFirstButton",
                       make<LockScreenRewardsView>(),
                       {.continueButton = false},
                       true,
                       rewardsBlock(false),
                       logo,
                       noButtons},
        LockScreenCase{"RewardsWithoutRewardsTexts",
                       make<LockScreenRewardsView>(),
                       {},
                       false,
                       rewardsBlock(false),
                       logo,
                       buttonRow(false)},
        LockScreenCase{"RewardsTimeOver",
                       make<LockScreenRewardsTimeIsOverView>(),
                       {},
                       true,
                       rewardsBlock(true),
                       logo,
                       buttonRow(true)},
        LockScreenCase{"RewardsTimeOverWithoutButtons",
                       make<LockScreenRewardsTimeIsOverView>(),
                       {.continueButton = false, .startAnotherStoryButton = false},
                       true,
                       rewardsBlock(true),
                       logo,
                       noButtons}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LockScreenViews, CardSpansTheWidthIsAtLeast100TallAndCentresItsContent) {
    const ui::View view =
        LockScreenRewardsView(document(ActivityType::rewards, {.continueButton = false}, false));
    // Only the 20 × 22 logo is left: far less than 100 points of content, at the leading edge.
    const ui::LayoutNode small = ui::layout(view, {364, 60});
    // The 60-point canvas is below the card's minHeight of 100, so the card grows to 100 and keeps
    // the full 364 of width.
    EXPECT_EQ(small.frame.size, (ui::Size{364, 100}));
    const ui::LayoutNode* logo = small.find("Frame(width: 20, height: 22");
    // 11 is the card's leading padding, as in the CardTree outline.
    EXPECT_DOUBLE_EQ(logo->frame.minX(), 11) << "11 points from the leading edge";
    // Equal gaps above and below: a 22-point logo in a 100-point card leaves 39 points on each
    // side.
    EXPECT_DOUBLE_EQ(logo->frame.minY() - small.frame.minY(), small.frame.maxY() - logo->frame.maxY())
        << "in the vertical middle";

    const ui::View full = LockScreenView(document(ActivityType::countdown, {}));
    const ui::LayoutNode tall = ui::layout(full, {364, 220});
    // In a 220-tall canvas the card fills it exactly, growing past its 100-point minimum.
    EXPECT_EQ(tall.frame, (ui::Rect{{0, 0}, {364, 220}}));
    const ui::LayoutNode* cover = tall.find("ClipShape(RoundedRectangle(12");
    EXPECT_DOUBLE_EQ(cover->frame.minX(), 11);
    // The node found by its Padding(top: 8 prefix is taken as the button row; the cover's gap to
    // the top must equal the row's gap to the bottom, because the two Spacers split the free
    // height.
    const ui::LayoutNode* buttons = tall.find("Padding(top: 8");
    EXPECT_NEAR(cover->frame.minY(), 220 - buttons->frame.maxY(), 1e-9)
        << "the spacers share the free height";

    // The snapshot has no backdrop, so the #1B1B1C at both corners comes from the card's own
    // background.
    const ui::PixelBuffer pixels = snapshot(full, {364, 160}, "lock_screen_view", testing::Backdrop::none);
    EXPECT_TRUE(near(pixelAtPoint(pixels, 1, 1), {0x1B, 0x1B, 0x1C, 255}));
    EXPECT_TRUE(near(pixelAtPoint(pixels, 362, 158), {0x1B, 0x1B, 0x1C, 255}));
    // Rendered at the default scale of 3 into a 100-point canvas of 300 pixel rows, so y = 0.5 and
    // y = 99.5 sample rows 1 and 298, half a point from either edge.
    const ui::PixelBuffer lowPixels = ui::render(view, {364, 100});
    EXPECT_TRUE(near(pixelAtPoint(lowPixels, 1, 0.5), {0x1B, 0x1B, 0x1C, 255}))
        << "100 points tall, edge to edge";
    EXPECT_TRUE(near(pixelAtPoint(lowPixels, 362, 99.5), {0x1B, 0x1B, 0x1C, 255}));
}

// Every text long, as real documents carry them: a 120-character title, labels and buttons of
// several lines, a rewards sentence with line breaks.
ActivityState wordyDocument(ActivityType type) {
    const std::string title =
        "The Extraordinarily Long and Winding Chronicle of the Glass Orchard Keepers and Their Seventeen "
        "Stolen Winter Harvests";
    const std::string label = "Continue reading the chapter you left yesterday evening, right where you were";
    TranslationKeys texts;
    texts.chapter_id =
        "Chapter 12: The night the orchard keepers finally went looking for the missing harvest";
    texts.next_chapter_in = "The next chapter of this long story unlocks in";
    texts.next_chapter = "The next chapter of this long story";
    texts.unlocked = "Unlocked for you";
    RewardsTranslationKeys rewards;
    rewards.rewards_chapters = "Read one more chapter\nof this story within the next";
    rewards.rewards_operation_name = "bonus chapter, unlocked for free\nfor you alone";
    // The next release lies one hour after kNowMs; all three buttons carry the same long label,
    // and two share a link.
    return ActivityState(type, SeriesEntry{title, "orchard.png", testing::kNowMs + 3'600'000, 12, "s-1"},
                         ButtonEntry(std::nullopt, label, "tarn://read/2"),
                         ButtonEntry(std::nullopt, label, "tarn://read/2"),
                         ButtonEntry(std::nullopt, label, "tarn://stories"), texts, rewards);
}

struct WordyCase {
    const char* name;
    std::function<ui::View(ActivityState)> view;
    ActivityType type;
    // How many shapes whose outline starts with RoundedRectangle(50 the laid-out view must
    // contain.
    std::size_t buttons;
};

class LockScreenWithLongTexts : public PresentationTest, public ::testing::WithParamInterface<WordyCase> {};

TEST_P(LockScreenWithLongTexts, KeepTheCoverAndButtonsWholeInsideTheCard) {
    const WordyCase& c = GetParam();
    writeCover("orchard.png", 300, 450, ui::Color::sRGB(0.2, 0.33, 0.67), ui::Color::sRGB(0.88, 0.63, 0.19));
    // The card is both the canvas and the frame the laid-out root must fill exactly.
    const ui::Rect card{{0, 0}, {360, 160}};
    const ui::LayoutNode laidOut = ui::layout(c.view(wordyDocument(c.type)), card.size);
    EXPECT_EQ(laidOut.frame, card);
    const auto inside = [&](const ui::Rect& frame) {
        // A millionth of a point of slack absorbs floating-point rounding in the layout's frames.
        constexpr double slack = 1e-6;
        return frame.minX() >= -slack && frame.minY() >= -slack && frame.maxX() <= card.maxX() + slack &&
               frame.maxY() <= card.maxY() + slack;
    };
    // A lambda cannot name itself, so it receives itself as `self` to recurse; every node in the
    // tree must lie within the card.
    const auto expectInside = [&](const ui::LayoutNode& node, const auto& self) -> void {
        EXPECT_TRUE(inside(node.frame))
            << node.description << " at (" << node.frame.minX() << ", " << node.frame.minY() << ") "
            << node.frame.width() << " x " << node.frame.height();
        for (const auto& child : node.children) {
            self(child, self);
        }
    };
    expectInside(laidOut, expectInside);

    const ui::LayoutNode* cover = laidOut.find("ClipShape(RoundedRectangle(12");
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->frame.size, (ui::Size{51, 81})) << "the cover is whole";
    // The shapes counted as buttons must each keep at least 32 points of height however long their
    // label.
    const auto buttons = laidOut.findAll("ClipShape(RoundedRectangle(50");
    EXPECT_EQ(buttons.size(), c.buttons);
    for (const ui::LayoutNode* button : buttons) {
        EXPECT_GE(button->frame.height(), 32) << "the button is whole";
    }
    // No text may be squeezed to zero height, even when it wraps or is cut short.
    for (const ui::LayoutNode* text : laidOut.findAll("Text(")) {
        EXPECT_GT(text->frame.height(), 0) << text->description << " still shows a line";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Views, LockScreenWithLongTexts,
    ::testing::Values(WordyCase{"Countdown", make<LockScreenView>(), ActivityType::countdown, 2},
                      WordyCase{"Unlocked", make<LockScreenViewUnlocked>(), ActivityType::countdown, 1},
                      WordyCase{"Rewards", make<LockScreenRewardsView>(), ActivityType::rewards, 2},
                      WordyCase{"RewardsTimeOver", make<LockScreenRewardsTimeIsOverView>(),
                                ActivityType::rewards, 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LockScreenViews, LookLikeTheirReferencePictures) {
    writeCover("orchard.png", 300, 450, ui::Color::sRGB(0.2, 0.33, 0.67), ui::Color::sRGB(0.88, 0.63, 0.19));
    const auto keep = [&](const ui::View& view, const char* name) {
        // No backdrop here, since the card paints its own background.
        expectLooksLikeReference(view, {364, 160}, name, testing::Backdrop::none);
    };
    keep(LockScreenView(document(ActivityType::countdown, {})), "lock_screen_view_cover");
    keep(LockScreenViewUnlocked(document(ActivityType::countdown, {})), "lock_screen_view_unlocked");
    keep(LockScreenRewardsView(document(ActivityType::rewards, {})), "lock_screen_rewards_view");
    keep(LockScreenRewardsTimeIsOverView(document(ActivityType::rewards, {})),
         "lock_screen_rewards_time_is_over_view");
}

}  // namespace
}  // namespace tarn
