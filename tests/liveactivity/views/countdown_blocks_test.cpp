/*
 * Checks countdownInterval and three countdown blocks. countdownInterval turns an end time in
 * milliseconds into a timer interval that starts now. CountdownView shows a label over a green
 * timer, at most 150 points wide. RewardsCountdownView shows a title beside a timer, or beside a
 * fixed "00:00" once time is over. CountdownViewUnlocked shows a label over the unlocked text. The
 * blocks' trees, the texts picked for each system version, time and flag, the effect of their top
 * padding, wrapping and rendered pictures are compared against fixed expectations; kNowMs,
 * kNowSeconds and PresentationTest come from presentation_fixture.hpp.
 */
#include "liveactivity/views/countdown_blocks.hpp"

#include <gtest/gtest.h>

#include "presentation_fixture.hpp"

namespace tarn {
namespace {

using testing::kNowMs;
using testing::kNowSeconds;
using testing::PresentationTest;

// ---- The timer interval ----

struct IntervalCase {
    const char* name;
    std::int64_t endOffsetMs;  // unlock time minus now
    double expectedSeconds;    // length of the interval
};

class CountdownInterval : public PresentationTest, public ::testing::WithParamInterface<IntervalCase> {};

// The start is always now. The end adds the whole seconds left, dropping any fraction and clamping
// at zero: 1999 ms gives 1 second, 999 ms gives 0, and -1500 ms or the epoch (-kNowMs) also give 0
// rather than an end before the start.
TEST_P(CountdownInterval, EndsWholeSecondsAfterNowAndNeverBeforeIt) {
    const auto& c = GetParam();
    const ui::TimerInterval interval =
        countdownInterval(foundation::Date(kNowSeconds), kNowMs + c.endOffsetMs);
    EXPECT_EQ(interval.start.timeIntervalSince1970(), kNowSeconds);
    // Compares the interval's length rather than its end, so the check holds whatever kNowSeconds
    // is.
    EXPECT_EQ(interval.end.timeIntervalSince1970() - kNowSeconds, c.expectedSeconds);
}

// 90 minutes is 5'400'000 ms, an interval of 5400 seconds.
INSTANTIATE_TEST_SUITE_P(
    Cases, CountdownInterval,
    ::testing::Values(IntervalCase{"NinetyMinutesAhead", 90 * 60 * 1000, 5400},
                      IntervalCase{"FractionDropped", 1999, 1}, IntervalCase{"LessThanASecondAhead", 999, 0},
                      IntervalCase{"Now", 0, 0}, IntervalCase{"LessThanASecondPast", -999, 0},
                      IntervalCase{"PastEndsAtItsStart", -1500, 0}, IntervalCase{"LongPast", -86'400'000, 0},
                      IntervalCase{"TheEpoch", -kNowMs, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- The blocks ----

TranslationKeys texts() {
    // Sets the three texts these blocks are expected to show; the other keys keep their defaults.
    TranslationKeys keys;
    keys.next_chapter_in = "Next chapter in";
    keys.next_chapter = "Next chapter";
    keys.unlocked = "Unlocked!";
    return keys;
}

// Default rewards texts, which the cases below expect to read "Remaining" and "Time is over". Some
// cases clear one of them to see a missing title.
RewardsTranslationKeys rewardsTexts() {
    return RewardsTranslationKeys{};
}

// 90 minutes plus half a second ahead. The half second is dropped, so the timers read 1:30:00.
constexpr std::int64_t kNinetyMinutesAheadMs = kNowMs + 90 * 60 * 1000 + 500;
const ui::Size kCanvas{300, 120};

// The laid-out text of the first node whose line starts with `prefix`; "<none>" when there is none.
std::string textOf(const ui::LayoutNode& root, std::string_view prefix) {
    const ui::LayoutNode* node = root.find(prefix);
    return node ? node->text() : "<none>";
}

// A view draws nothing when its outline is the bare EmptyView and it asks for no space in a 300 by
// 120 proposal.
bool drawsNothing(const ui::View& view) {
    return view.outline() == "EmptyView\n" && ui::sizeThatFits(view, {300, 120}) == ui::Size{0, 0};
}

class CountdownBlocks : public PresentationTest {};

TEST_F(CountdownBlocks, CountdownViewTree) {
    const CountdownView view(kNinetyMinutesAheadMs, texts());
    // CountdownView's default top padding is 12. In the outline the timer range is printed with
    // "%g", so the 5400-second span changes only the sixth digit.
    EXPECT_EQ(view.topPadding, 12);
    EXPECT_EQ(ui::View(view).outline(),
              "FlexibleFrame(minWidth: 0, maxWidth: 150, alignment: leading)\n"
              "  Padding(top: 12, leading: 0, bottom: 0, trailing: 0)\n"
              "    VStack(alignment: center, spacing: default)\n"
              "      HStack(alignment: center, spacing: default)\n"
              "        Spacer(minLength: default)\n"
              "        ForegroundColor(#FFFFFF opacity 0.8)\n"
              "          Font(system 13 semibold default)\n"
              "            Text(verbatim: \"Next chapter in\")\n"
              "      MultilineTextAlignment(trailing)\n"
              "        MonospacedDigit\n"
              "          ForegroundColor(#22B870)\n"
              "            Font(system 30 semibold default)\n"
              "              Text(timer: 1.7e+09...1.70001e+09, countsDown, showsHours)\n");
    const ui::LayoutNode laidOut = ui::layout(view, kCanvas);
    EXPECT_EQ(textOf(laidOut, "Text(timer:"), "1:30:00") << "the interval starts now and shows the hours";
    EXPECT_EQ(laidOut.frame.width(), 150);
    const ui::LayoutNode* label = laidOut.find("Text(verbatim:");
    EXPECT_DOUBLE_EQ(label->frame.maxX(), laidOut.frame.maxX())
        << "the spacer pushes the label to the trailing edge";
}

TEST_F(CountdownBlocks, RewardsCountdownViewTree) {
    // timeIsOver swaps the timer for the fixed key "00:00" and the title for the time-over text,
    // even though the end is 90 minutes ahead. This block's top padding is 0.
    const RewardsCountdownView view(rewardsTexts(), kNinetyMinutesAheadMs, /*timeIsOver=*/true);
    EXPECT_EQ(view.topPadding, 0);
    EXPECT_EQ(ui::View(view).outline(),
              "FlexibleFrame(maxWidth: infinity, alignment: leading)\n"
              "  Padding(top: 0, leading: 0, bottom: 0, trailing: 0)\n"
              "    HStack(alignment: center, spacing: default)\n"
              "      ForegroundColor(#FFFFFF)\n"
              "        Font(system 16 semibold default)\n"
              "          Text(verbatim: \"Time is over\")\n"
              "      Padding(top: 0, leading: -4, bottom: 0, trailing: 0)\n"
              "        MonospacedDigit\n"
              "          ForegroundColor(#22B870)\n"
              "            Font(system 30 semibold default)\n"
              "              Text(key: \"00:00\")\n");
    const ui::LayoutNode laidOut = ui::layout(view, kCanvas);
    const ui::LayoutNode* title = laidOut.find("ForegroundColor(#FFFFFF)");
    const ui::LayoutNode* value = laidOut.find("Text(key:");
    // The gap from the title's right edge to the value's left edge is the default stack spacing
    // cut by the value's -4 leading padding.
    EXPECT_DOUBLE_EQ(value->frame.minX() - title->frame.maxX(), ui::defaultStackSpacing - 4)
        << "the value moves 4 points towards the title";
    // Unlike CountdownView's 150-point cap, the rewards frame has no maximum width, so it fills
    // the 300-point canvas from x 0.
    EXPECT_EQ(laidOut.frame.minX(), 0) << "leading in all the width offered";
    EXPECT_EQ(laidOut.frame.width(), kCanvas.width);
}

TEST_F(CountdownBlocks, CountdownViewUnlockedTree) {
    // The unlocked block has no timer and no width cap: a padded stack of the label and the green
    // unlocked text, each pushed to the trailing edge by a spacer.
    const CountdownViewUnlocked view(texts());
    EXPECT_EQ(view.topPadding, 12);
    EXPECT_EQ(ui::View(view).outline(),
              "Padding(top: 12, leading: 0, bottom: 0, trailing: 0)\n"
              "  VStack(alignment: center, spacing: default)\n"
              "    HStack(alignment: center, spacing: default)\n"
              "      Spacer(minLength: default)\n"
              "      ForegroundColor(#FFFFFF opacity 0.8)\n"
              "        Font(system 13 semibold default)\n"
              "          Text(verbatim: \"Next chapter\")\n"
              "    HStack(alignment: center, spacing: default)\n"
              "      Spacer(minLength: default)\n"
              "      ForegroundColor(#22B870)\n"
              "        Font(system 30 semibold default)\n"
              "          Text(verbatim: \"Unlocked!\")\n");
}

// Which block draws what, by system version, texts, time and flag.
struct BlockCase {
    const char* name;
    const char* systemVersion;
    // Selects which of the three views the case builds.
    enum class Block { countdown, rewards, unlocked } block;
    std::int64_t endTimestamp = kNinetyMinutesAheadMs;
    bool timeIsOver = false;
    // Optional, so a case can pass no rewards texts at all.
    std::optional<RewardsTranslationKeys> rewards = rewardsTexts();
    // Expected texts: the label or title, and the timer or value; nothing at all when both are empty.
    const char* title = "";
    const char* value = "";
};

class CountdownBlockRules : public PresentationTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(CountdownBlockRules, DrawTheTextsTheirInputsCallFor) {
    const auto& c = GetParam();
    setSystemVersion(c.systemVersion);
    ui::View view;
    switch (c.block) {
        case BlockCase::Block::countdown:
            view = CountdownView(c.endTimestamp, texts());
            break;
        case BlockCase::Block::rewards:
            view = RewardsCountdownView(c.rewards, c.endTimestamp, c.timeIsOver);
            break;
        case BlockCase::Block::unlocked:
            view = CountdownViewUnlocked(texts());
            break;
    }
    // Both expected texts empty marks a case that must draw nothing. Otherwise exactly two Text
    // nodes are expected, title first and value second.
    if (std::string(c.title).empty() && std::string(c.value).empty()) {
        EXPECT_TRUE(drawsNothing(view)) << view.outline();
        return;
    }
    const ui::LayoutNode laidOut = ui::layout(view, kCanvas);
    const auto texts = laidOut.findAll("Text(");
    ASSERT_EQ(texts.size(), 2u) << laidOut.outline();
    EXPECT_EQ(texts[0]->text(), c.title);
    EXPECT_EQ(texts[1]->text(), c.value);
}

using Block = BlockCase::Block;
// An end one hour in the past, which the timers show as 0:00.
constexpr std::int64_t kHourPastMs = kNowMs - 3'600'000;

// On 16.1 neither timed block draws, while CountdownViewUnlocked, which has no timer, still does.
// Without rewards texts nothing is drawn, while a missing title only leaves that text empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, CountdownBlockRules,
    ::testing::Values(
        BlockCase{.name = "CountdownRunning",
                  .systemVersion = "17.0",
                  .block = Block::countdown,
                  .title = "Next chapter in",
                  .value = "1:30:00"},
        BlockCase{.name = "CountdownFromTheFirstSystemWithTimers",
                  .systemVersion = "16.2",
                  .block = Block::countdown,
                  .title = "Next chapter in",
                  .value = "1:30:00"},
        BlockCase{.name = "CountdownPastShowsZero",
                  .systemVersion = "17.0",
                  .block = Block::countdown,
                  .endTimestamp = kHourPastMs,
                  .title = "Next chapter in",
                  .value = "0:00"},
        BlockCase{.name = "CountdownUnderASecondAhead",
                  .systemVersion = "17.0",
                  .block = Block::countdown,
                  .endTimestamp = kNowMs + 999,
                  .title = "Next chapter in",
                  .value = "0:00"},
        BlockCase{.name = "CountdownOnAnOlderSystem", .systemVersion = "16.1", .block = Block::countdown},
        BlockCase{.name = "RewardsRunning",
                  .systemVersion = "17.0",
                  .block = Block::rewards,
                  .title = "Remaining",
                  .value = "1:30:00"},
        BlockCase{.name = "RewardsRunningPastShowsZero",
                  .systemVersion = "17.0",
                  .block = Block::rewards,
                  .endTimestamp = kHourPastMs,
                  .title = "Remaining",
                  .value = "0:00"},
        BlockCase{.name = "RewardsTimeOverWhateverTheEnd",
                  .systemVersion = "17.0",
                  .block = Block::rewards,
                  .timeIsOver = true,
                  .title = "Time is over",
                  .value = "00:00"},
        BlockCase{.name = "RewardsWithoutTexts",
                  .systemVersion = "17.0",
                  .block = Block::rewards,
                  .rewards = std::nullopt},
        BlockCase{.name = "RewardsOnAnOlderSystem", .systemVersion = "16.1", .block = Block::rewards},
        BlockCase{.name = "RewardsMissingTitleLeavesAnEmptyOne",
                  .systemVersion = "17.0",
                  .block = Block::rewards,
                  .rewards = RewardsTranslationKeys{.rewards_remaining = std::nullopt},
                  .title = "",
                  .value = "1:30:00"},
        BlockCase{.name = "RewardsMissingTimeOverTitle",
                  .systemVersion = "17.0",
                  .block = Block::rewards,
                  .timeIsOver = true,
                  .rewards = RewardsTranslationKeys{.rewards_time_over = std::nullopt},
                  .title = "",
                  .value = "00:00"},
        BlockCase{.name = "UnlockedEvenOnAnOlderSystem",
                  .systemVersion = "16.1",
                  .block = Block::unlocked,
                  .title = "Next chapter",
                  .value = "Unlocked!"}),
    [](const auto& p) { return std::string(p.param.name); });

// Lays each block out at the top of a VStack with a Spacer, once with padding 12 and once with 4.
// Every text must move down by exactly 12 - 4 = 8 points and keep its size, so the padding changes
// nothing but the space above.
TEST_F(CountdownBlocks, TopPaddingMovesOnlyTheSpaceAboveTheBlock) {
    for (const bool unlocked : {false, true}) {
        SCOPED_TRACE(unlocked ? "unlocked" : "countdown");
        const auto make = [&](double padding) {
            return unlocked ? ui::View(CountdownViewUnlocked(texts(), padding))
                            : ui::View(CountdownView(kNinetyMinutesAheadMs, texts(), padding));
        };
        const ui::LayoutNode lockScreen = ui::layout(ui::VStack({make(12), ui::Spacer()}), kCanvas);
        const ui::LayoutNode island = ui::layout(ui::VStack({make(4), ui::Spacer()}), kCanvas);
        const auto lockTexts = lockScreen.findAll("Text(");
        const auto islandTexts = island.findAll("Text(");
        ASSERT_EQ(lockTexts.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_DOUBLE_EQ(lockTexts[i]->frame.minY() - islandTexts[i]->frame.minY(), 8);
            EXPECT_EQ(lockTexts[i]->frame.size, islandTexts[i]->frame.size);
        }
    }
}

TEST_F(CountdownBlocks, LongLabelWrapsWithinTheBlock) {
    TranslationKeys keys = texts();
    // A label longer than 150 points at 13-point type must wrap inside the capped frame rather
    // than widen it.
    keys.next_chapter_in = "The next chapter of this story unlocks in";
    const ui::LayoutNode laidOut = ui::layout(CountdownView(kNinetyMinutesAheadMs, keys), kCanvas);
    EXPECT_EQ(laidOut.frame.width(), 150);
    const ui::LayoutNode* label = laidOut.find("Text(verbatim:");
    EXPECT_LE(label->frame.width(), 150);
    EXPECT_GT(label->frame.height(), 2 * 13) << "no line limit: the label takes several lines";
}

// Renders each block at 280 by 90 and compares it with the stored picture of that name, covering
// both the running and the time-over rewards states.
TEST_F(CountdownBlocks, LookLikeTheirReferencePictures) {
    const ui::Size size{280, 90};
    expectLooksLikeReference(CountdownView(kNinetyMinutesAheadMs, texts()), size, "countdown_view");
    expectLooksLikeReference(RewardsCountdownView(rewardsTexts(), kNinetyMinutesAheadMs, false), size,
                             "rewards_countdown_view");
    expectLooksLikeReference(RewardsCountdownView(rewardsTexts(), kNinetyMinutesAheadMs, true), size,
                             "rewards_countdown_view_time_over");
    expectLooksLikeReference(CountdownViewUnlocked(texts()), size, "countdown_view_unlocked");
}

}  // namespace
}  // namespace tarn
