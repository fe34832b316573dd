/*
 * Tests two views. BookInfoView shows a cover beside a title and a chapter line;
 * BookInfoRewardsView shows a cover beside a rewards sentence and a countdown. Each test builds a
 * view from a cover file name, texts and, for the rewards view, an end time and two flags. It then
 * checks the view's outline, the frames from ui::layout, or pixels from ui::render, or compares
 * the drawing with a reference picture. Covers are written to disk first with writeCover, and a
 * name with no file written shows the logo in the cover's place.
 */
#include "liveactivity/views/book_info_views.hpp"

#include <gtest/gtest.h>

#include "liveactivity/views/countdown_blocks.hpp"
#include "presentation_fixture.hpp"

namespace tarn {
namespace {

using testing::kNowMs;
using testing::near;
using testing::pixelAtPoint;
using testing::PresentationTest;

// Size offered to most layouts and renders, in points.
const ui::Size kCanvas{342, 140};
// End of the rewards period, two hours after the fixed now, so the countdown reads 2:00:00.
constexpr std::int64_t kEnd = kNowMs + 2 * 3600 * 1000;

// Texts with only the chapter set; the outline below shows it drawn as the second line.
TranslationKeys texts() {
    TranslationKeys keys;
    keys.chapter_id = "Chapter 12";
    return keys;
}

class BookInfoViews : public PresentationTest {};

TEST_F(BookInfoViews, BookInfoViewTree) {
    writeCover("orchard.png", 60, 90, ui::Color::sRGB(1, 0, 0), ui::Color::sRGB(1, 0, 0));
    const BookInfoView view("orchard.png", "The Glass Orchard", texts());
    EXPECT_EQ(ui::View(view).outline(),
              "FlexibleFrame(minWidth: 0, maxWidth: infinity, alignment: leading)\n"
              "  HStack(alignment: top, spacing: default)\n"
              "    ClipShape(RoundedRectangle(12 x 12, continuous))\n"
              "      Frame(width: 51, height: 81, alignment: center)\n"
              "        AspectRatio(nil, fill)\n"
              "          Image(file: \"orchard.png\").resizable(stretch)\n"
              "    Padding(top: 10, leading: 0, bottom: 0, trailing: 0)\n"
              "      VStack(alignment: leading, spacing: default)\n"
              "        FlexibleFrame(maxWidth: infinity, alignment: leading)\n"
              "          Padding(top: 0, leading: 0, bottom: 1, trailing: 0)\n"
              "            ForegroundColor(#FFFFFF)\n"
              "              Font(system 15 semibold default)\n"
              "                Text(verbatim: \"The Glass Orchard\")\n"
              "        FlexibleFrame(maxWidth: infinity, alignment: leading)\n"
              "          ForegroundColor(#FFFFFF opacity 0.7)\n"
              "            Font(system 13 semibold default)\n"
              "              Text(verbatim: \"Chapter 12\")\n");

    // The offered width is taken in full. The column starts after the 51-point cover plus the
    // default stack spacing, and 10 points below the cover's top.
    const ui::LayoutNode laidOut = ui::layout(view, kCanvas);
    EXPECT_EQ(laidOut.frame.width(), kCanvas.width) << "the block takes the width it is offered";
    const ui::LayoutNode* cover = laidOut.find("ClipShape(");
    EXPECT_EQ(cover->frame, (ui::Rect{{0, laidOut.frame.minY()}, {51, 81}})) << "cover at the top left";
    const ui::LayoutNode* title = laidOut.find("ForegroundColor(#FFFFFF)");
    EXPECT_DOUBLE_EQ(title->frame.minY(), cover->frame.minY() + 10) << "the column starts 10 points down";
    EXPECT_DOUBLE_EQ(title->frame.minX(), 51 + ui::defaultStackSpacing);
}

TEST_F(BookInfoViews, LongTitleWrapsAndMakesTheBlockTaller) {
    // Height of the row when offered 200 by 300. An empty cover name still gets the 51 by 81
    // frame, so a short title leaves the row 81 points tall.
    const auto heightWith = [&](const std::string& title) {
        return ui::layout(BookInfoView("", title, texts()), {200, 300}).find("HStack(")->frame.height();
    };
    EXPECT_EQ(heightWith("Short"), 81) << "the cover is the tallest child";
    std::string title = "The Remarkably Long Chronicle of the Glass Orchard";
    title += " and the Keepers of Its Seven Silent Wells";
    title += " in the Winter of the Long Night";
    EXPECT_GT(heightWith(title), 81) << "no line limit on the title";
}

RewardsTranslationKeys rewardsTexts() {
    return RewardsTranslationKeys{};
}

TEST_F(BookInfoViews, BookInfoRewardsViewTree) {
    const BookInfoRewardsView view("", rewardsTexts(), kEnd, /*timeIsOver=*/false, /*isExpandedView=*/false);
    const std::string countdown = ui::View(RewardsCountdownView(rewardsTexts(), kEnd, false)).outline();
    // Indents each line of the countdown's own outline by four spaces, its depth inside the
    // rewards view. This needs every line of that outline, the last included, to end in a newline.
    std::string indentedCountdown;
    for (std::size_t at = 0; at < countdown.size();) {
        const std::size_t end = countdown.find('\n', at) + 1;
        indentedCountdown += "    " + countdown.substr(at, end - at);
        at = end;
    }
    // The sentence is a single formatted text of four pieces: the wait time and operation name in
    // green, the other two in white at opacity 0.8.
    EXPECT_EQ(ui::View(view).outline(),
              "HStack(alignment: center, spacing: default)\n"
              "  ClipShape(RoundedRectangle(12 x 12, continuous))\n"
              "    Frame(width: 51, height: 81, alignment: center)\n"
              "      AspectRatio(nil, fill)\n"
              "        Image(asset: \"quorvia_logo\").resizable(stretch)\n"
              "  VStack(alignment: center, spacing: default)\n"
              "    FlexibleFrame(maxWidth: infinity, alignment: leading)\n"
              "      Padding(top: 10, leading: 0, bottom: 0, trailing: 0)\n"
              "        Font(system 15 regular default)\n"
              "          LineLimit(2)\n"
              "            Text(format: \"%@ %@ %@ %@\", \"Read 1 chapter in\" #FFFFFF opacity 0.8, \"24h\" "
              "#22B870, "
              "\"to get a\" #FFFFFF opacity 0.8, \"reward\" #22B870)\n" +
                  indentedCountdown)
        << "the countdown block gets the view's texts, end and flag, and its own top padding of 0";
}

// The two layouts, the flag handed on, and a document without rewards texts.
struct RewardsCase {
    // Test name suffix.
    const char* name;
    std::optional<RewardsTranslationKeys> translation;
    bool isExpandedView;
    bool timeIsOver;
    // Expected: nothing at all when `sentence` is null.
    const char* sentence;
    double sentenceFontSize = 0;
    double sentenceTopPadding = 0;
    // Distance the cover's top lies above its slot's top; 0 means it starts at the top of the
    // slot.
    double coverRaisedBy = 0;
    // Title and value texts expected in the countdown.
    const char* countdownTitle = "";
    const char* countdownValue = "";
};

class BookInfoRewardsRules : public PresentationTest, public ::testing::WithParamInterface<RewardsCase> {};

TEST_P(BookInfoRewardsRules, LayOutTheSentenceCoverAndCountdown) {
    const auto& c = GetParam();
    const ui::View view = BookInfoRewardsView("", c.translation, kEnd, c.timeIsOver, c.isExpandedView);
    if (c.sentence == nullptr) {
        EXPECT_EQ(view.outline(), "EmptyView\n");
        // With no rewards texts the view is empty and takes no space at all.
        EXPECT_EQ(ui::sizeThatFits(view, {kCanvas.width, kCanvas.height}), (ui::Size{0, 0}));
        return;
    }
    const ui::LayoutNode laidOut = ui::layout(view, kCanvas);
    const ui::LayoutNode* sentence = laidOut.find("Text(format:");
    EXPECT_EQ(sentence->text(), c.sentence);
    // Finds the font in the laid-out tree by its text, for example "Font(system 15 regular".
    EXPECT_NE(
        laidOut.find("Font(system " + std::to_string(static_cast<int>(c.sentenceFontSize)) + " regular"),
        nullptr)
        << laidOut.outline();
    // The VStack's first child is the frame around the sentence; the gap from its top to the
    // text's top is the sentence's top padding.
    const ui::LayoutNode* sentenceFrame = laidOut.find("VStack(")->children.front().children.data();
    EXPECT_DOUBLE_EQ(sentence->frame.minY() - sentenceFrame->frame.minY(), c.sentenceTopPadding);

    const ui::LayoutNode* row = laidOut.find("HStack(");
    const ui::LayoutNode& coverSlot = row->children.front();
    const ui::LayoutNode* cover = coverSlot.find("ClipShape(");
    EXPECT_EQ(cover->frame.size, (ui::Size{51, 81}));
    EXPECT_DOUBLE_EQ(coverSlot.frame.minY() - cover->frame.minY(), c.coverRaisedBy)
        << "how far the cover reaches above the space it is given";

    // The VStack's last child is the countdown, whose two texts are its title and value.
    const auto countdownTexts = laidOut.find("VStack(")->children.back().findAll("Text(");
    ASSERT_EQ(countdownTexts.size(), 2u);
    EXPECT_EQ(countdownTexts[0]->text(), c.countdownTitle);
    EXPECT_EQ(countdownTexts[1]->text(), c.countdownValue);
}

// The expanded layout uses a 13-point sentence with no top padding and a cover raised 15 points.
// Time over changes only the countdown's texts. A missing piece leaves the spaces around it, and
// with no rewards texts the view is empty in both layouts.
INSTANTIATE_TEST_SUITE_P(
    Cases, BookInfoRewardsRules,
    ::testing::Values(
        RewardsCase{"LockScreenLayout", RewardsTranslationKeys{}, false, false,
                    "Read 1 chapter in 24h to get a reward", 15, 10, 0, "Remaining", "2:00:00"},
        RewardsCase{"ExpandedLayout", RewardsTranslationKeys{}, true, false,
                    "Read 1 chapter in 24h to get a reward", 13, 0, 15, "Remaining", "2:00:00"},
        RewardsCase{"TimeOverGoesToTheCountdownOnly", RewardsTranslationKeys{}, false, true,
                    "Read 1 chapter in 24h to get a reward", 15, 10, 0, "Time is over", "00:00"},
        RewardsCase{"MissingPieceLeavesItsSpaces",
                    RewardsTranslationKeys{.rewards_wait_time = std::nullopt, .rewards_operation_name = ""},
                    false, false, "Read 1 chapter in  to get a ", 15, 10, 0, "Remaining", "2:00:00"},
        RewardsCase{"WithoutRewardsTexts", std::nullopt, false, false, nullptr},
        RewardsCase{"WithoutRewardsTextsExpanded", std::nullopt, true, true, nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(BookInfoViews, SentenceWithLineBreaksShowsTwoLinesAtMost) {
    RewardsTranslationKeys broken;
    // Line breaks inside the pieces would give more than two lines; the height is still expected
    // to equal two single lines.
    broken.rewards_chapters = "Read\n1 chapter";
    broken.rewards_end = "to\nget\na";
    for (const bool expanded : {false, true}) {
        SCOPED_TRACE(expanded ? "expanded" : "lock screen");
        const auto sentenceHeight = [&](const RewardsTranslationKeys& keys) {
            const ui::LayoutNode laidOut =
                ui::layout(BookInfoRewardsView("", keys, kEnd, false, expanded), {kCanvas.width, 400});
            return laidOut.find("Text(format:")->frame.height();
        };
        const double oneLine = sentenceHeight(rewardsTexts());
        EXPECT_NEAR(sentenceHeight(broken), 2 * oneLine, 0.01)
            << "the limit of 2 counts lines, not paragraphs";
    }
}

TEST_F(BookInfoViews, SentencePiecesKeepTheirColours) {
    RewardsTranslationKeys keys;
    keys.rewards_chapters = "WWWW";
    keys.rewards_wait_time = "MMMM";
    keys.rewards_end = "WWWW";
    keys.rewards_operation_name = "MMMM";
    const ui::View view = BookInfoRewardsView("", keys, kEnd, false, false);
    const ui::LayoutNode laidOut = ui::layout(view, kCanvas);
    const ui::Rect sentence = laidOut.find("Text(format:")->frame;
    const ui::PixelBuffer pixels = ui::render(laidOut, kCanvas);
    int green = 0;
    int white = 0;
    // Samples the sentence every third of a point and counts pixels within 2 of the green 22B870
    // or of white at alpha 204, which is 0.8 of 255. Wide W and M letters give each colour well
    // over 100 hits.
    for (double y = sentence.minY(); y < sentence.maxY(); y += 1.0 / 3) {
        for (double x = sentence.minX(); x < sentence.maxX(); x += 1.0 / 3) {
            const ui::Pixel p = pixelAtPoint(pixels, x, y);
            green += near(p, {0x22, 0xB8, 0x70, 255}, 2);
            white += near(p, {255, 255, 255, 204}, 2);
        }
    }
    EXPECT_GT(green, 100) << "the wait time and the operation name in green";
    EXPECT_GT(white, 100) << "the other pieces in white at opacity 0.8";
}

TEST_F(BookInfoViews, LogoTakesAMissingCoversPlaceInTheSameFrame) {
    // A single red colour, so any point inside the drawn cover must be red.
    writeCover("cover.png", 60, 90, ui::Color::sRGB(1, 0, 0), ui::Color::sRGB(1, 0, 0));
    const ui::View withCover = BookInfoView("cover.png", "The Glass Orchard", texts());
    const ui::View withoutCover = BookInfoView("gone.png", "The Glass Orchard", texts());
    const ui::LayoutNode a = ui::layout(withCover, kCanvas);
    const ui::LayoutNode b = ui::layout(withoutCover, kCanvas);
    // The logo takes exactly the cover's frame, and the title does not move.
    EXPECT_EQ(a.find("ClipShape(")->frame, b.find("ClipShape(")->frame);
    EXPECT_EQ(a.find("Text(verbatim:")->frame, b.find("Text(verbatim:")->frame) << "nothing around it moves";
    const ui::Rect frame = a.find("ClipShape(")->frame;
    const ui::PixelBuffer coverPixels = ui::render(a, kCanvas);
    const ui::PixelBuffer logoPixels = ui::render(b, kCanvas);
    const double x = frame.minX() + frame.width() / 2;
    // Three points below the top at mid-width: red with the cover, and an opaque pixel with far
    // more green than red with the logo.
    EXPECT_TRUE(near(pixelAtPoint(coverPixels, x, frame.minY() + 3), {255, 0, 0, 255}));
    const ui::Pixel logoTop = pixelAtPoint(logoPixels, x, frame.minY() + 3);
    EXPECT_EQ(logoTop.alpha, 255);
    EXPECT_GT(logoTop.green, logoTop.red + 60) << "the logo's green tile";
    // A point 0.3 points in from the corner lies outside the rounded clip, so it is transparent
    // with the logo as well.
    EXPECT_EQ(pixelAtPoint(logoPixels, frame.minX() + 0.3, frame.minY() + 0.3).alpha, 0)
        << "same rounded corners";
}

TEST_F(BookInfoViews, LookLikeTheirReferencePictures) {
    // A 300 by 450 cover, larger than the 51 by 81 frame it is drawn in.
    writeCover("cover.png", 300, 450, ui::Color::sRGB(0.2, 0.33, 0.67), ui::Color::sRGB(0.88, 0.63, 0.19));
    // Each view is drawn at 364 by 110 and compared with the named reference picture.
    expectLooksLikeReference(BookInfoView("cover.png", "The Glass Orchard", texts()), {364, 110},
                             "book_info_view");
    expectLooksLikeReference(BookInfoView("missing.png", "The Glass Orchard", texts()), {364, 110},
                             "book_info_view_logo");
    expectLooksLikeReference(BookInfoRewardsView("cover.png", rewardsTexts(), kEnd, false, false), {364, 110},
                             "book_info_rewards_view");
    expectLooksLikeReference(BookInfoRewardsView("cover.png", rewardsTexts(), kEnd, true, true), {364, 110},
                             "book_info_rewards_view_expanded_time_over");
    // Long pieces that push the sentence onto two lines, its limit.
    RewardsTranslationKeys wordy;
    wordy.rewards_chapters = "Read one more chapter of this story within the next";
    wordy.rewards_operation_name = "bonus chapter unlocked for free, for you and only for you";
    expectLooksLikeReference(BookInfoRewardsView("cover.png", wordy, kEnd, false, false), {364, 110},
                             "book_info_rewards_view_two_lines");
}

}  // namespace
}  // namespace tarn
