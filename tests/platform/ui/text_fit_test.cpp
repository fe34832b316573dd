// How a text fits the size it is offered: the lines it shows in a bounded height and under a line
// limit, how it is cut, and which scripts the installed fonts draw.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/layout.hpp"
#include "platform/ui/render.hpp"
#include "platform/ui/text_engine.hpp"
#include "platform/ui/text_lines.hpp"

namespace ui {
namespace {

// Passed to layout, so results do not depend on the clock.
const foundation::Date anInstant(1'700'000'000);

// Builds the environment fitText reads: the 13-point semibold font and, when given, a line limit.
detail::Environment semibold13(std::optional<int> lineLimit = std::nullopt) {
    detail::Environment env;
    env.font = Font::system(13, Font::Weight::semibold);
    env.lineLimit = lineLimit;
    return env;
}

// The height of `lines` lines of 13-point semibold Inter.
double linesHigh(int lines) {
    // One line's height is that of the single word "Read" fitted with no proposal. A count of
    // lines times it gives the expected height.
    return lines * detail::fitText({TextArgument{"Read"}}, semibold13(), {}).size.height;
}

// At width 120 this sentence wraps to exactly five lines, as the AllLinesFit case asserts.
const char* const kFiveLines = "Read one more chapter of this story within the next day to get a reward";

struct FitCase {
    const char* name;
    std::string text;
    std::optional<double> width;
    std::optional<double> height;  // in lines of the font (fractions allowed)
    std::optional<int> lineLimit;
    int lines;  // shown
    // Whether fitText reports that some of the text did not fit.
    bool truncated;
};

class TextFits : public ::testing::TestWithParam<FitCase> {};

TEST_P(TextFits, ShowTheLinesThatFitAtLeastOne) {
    const FitCase& c = GetParam();
    // Converts the height from lines to points, so 2.5 becomes 2.5 × linesHigh(1). No height stays
    // unbounded.
    const std::optional<double> height = c.height ? std::optional(*c.height * linesHigh(1)) : std::nullopt;
    const detail::TextFit fit =
        detail::fitText({TextArgument{c.text}}, semibold13(c.lineLimit), {c.width, height});
    EXPECT_EQ(fit.lines, c.lines);
    EXPECT_EQ(fit.truncated, c.truncated);
    // The height is always whole lines, so a 2.5-line offer yields exactly two lines' height.
    EXPECT_NEAR(fit.size.height, linesHigh(c.lines), 0.01);
    // Width is checked only when one was proposed.
    if (c.width) {
        EXPECT_LE(fit.size.width, *c.width);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, TextFits,
    ::testing::Values(
        FitCase{"AllLinesFit", kFiveLines, 120, 10, std::nullopt, 5, false},
        FitCase{"UnboundedHeight", kFiveLines, 120, std::nullopt, std::nullopt, 5, false},
        FitCase{"TwoAndAHalfLinesShowTwo", kFiveLines, 120, 2.5, std::nullopt, 2, true},
        FitCase{"ExactlyTwoLinesShowTwo", kFiveLines, 120, 2, std::nullopt, 2, true},
        FitCase{"LessThanOneLineShowsOne", kFiveLines, 120, 0.3, std::nullopt, 1, true},
        FitCase{"NoHeightShowsOne", kFiveLines, 120, 0, std::nullopt, 1, true},
        FitCase{"OneLineTextInNoHeight", "Read", 120, 0, std::nullopt, 1, false},
        FitCase{"LimitBelowTheHeight", kFiveLines, 120, 4, 2, 2, true},
        FitCase{"HeightBelowTheLimit", kFiveLines, 120, 2, 4, 2, true},
        FitCase{"LineBreaksUnderALimitOfTwo", "Read\n1 chapter\nin 24h", 120, std::nullopt, 2, 2, true},
        FitCase{"LineBreaksWithoutAWidth", "Read\n1 chapter\nin 24h", std::nullopt, std::nullopt, 2, 2, true},
        FitCase{"LineBreaksInABoundedHeight", "Read\n1 chapter\nin 24h", 120, 2.5, std::nullopt, 2, true},
        FitCase{"WrappedParagraphsUnderALimit", std::string(kFiveLines) + "\nnow", 120, std::nullopt, 3, 3,
                true},
        FitCase{"CarriageReturnAndLineFeedAreOneBreak", "Read\r\n1 chapter", 120, std::nullopt, 2, 2, false},
        FitCase{"EveryBreakCounts", "a\n\nb\u2028c", 120, std::nullopt, 3, 3, true}),
    [](const auto& p) { return std::string(p.param.name); });

// The drawn text is the one measured: a cut text draws its lines, no more.
TEST(TextFit, DrawsOnlyTheLinesShown) {
    // The laid-out tree points into the view: it must outlive the layout.
    const View text = Text("Read\n1 chapter\nin 24h\nto get\na reward")
                          .font(Font::system(13, Font::Weight::semibold))
                          .foregroundColor(Color::white())
                          .lineLimit(2)
                          .frame({.width = 120, .height = 200, .alignment = Alignment::top});
    // Scale 1 makes pixel rows equal points, so the lowest inked row compares directly with the
    // text's frame.
    const Size canvas{120, 200};
    const LayoutNode laidOut = layout(text, canvas, anInstant);
    const LayoutNode* node = laidOut.find("Text(");
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(node->frame.height(), linesHigh(2), 0.01);
    const PixelBuffer pixels = render(laidOut, canvas, RenderOptions{.scale = 1});
    // Ends as the last row with any non-transparent pixel, or -1 if there is none.
    int lowestInk = -1;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            if (pixels.pixel(x, y).alpha > 0) {
                lowestInk = y;
            }
        }
    }
    EXPECT_GT(lowestInk, 0);
    EXPECT_LE(lowestInk, std::ceil(node->frame.maxY())) << "nothing drawn below the second line";
}

struct CutCase {
    const char* name;
    std::vector<TextArgument> runs;
    // The offset where the last shown line begins, counted over the runs' texts joined. In "one\r"
    // followed by "\ntwo", offset 5 is the t.
    std::size_t lastLineStart;
    std::vector<std::string> cut;  // the runs' texts
};

class CutAtLastLine : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutAtLastLine, KeepsTheLinesBeforeAndEndsTheLastInAnEllipsis) {
    const CutCase& c = GetParam();
    const std::vector<TextArgument> cut = detail::cutAtLastLine(c.runs, c.lastLineStart);
    // Cutting keeps one entry per run, and each keeps whether it had a colour.
    ASSERT_EQ(cut.size(), c.runs.size());
    for (std::size_t i = 0; i < cut.size(); ++i) {
        EXPECT_EQ(cut[i].text, c.cut[i]) << "run " << i;
        EXPECT_EQ(cut[i].foregroundColor.has_value(), c.runs[i].foregroundColor.has_value()) << "run " << i;
    }
}

const Color kGreen = Color::sRGB(0, 1, 0);

// The last line keeps the rest of its paragraph up to the next break; later paragraphs are
// dropped, and the ellipsis follows. Breaks before it become U+2028, with a CR in one run and an
// LF in the next counting as one. Trailing blanks before the ellipsis are dropped, and an empty
// last line leaves the ellipsis alone after the separator.
INSTANTIATE_TEST_SUITE_P(
    Texts, CutAtLastLine,
    ::testing::Values(
        CutCase{
            "WrappedLineTakesTheRestOfItsParagraph", {{"one two three\nfour"}}, 4, {"one two three\u2026"}},
        CutCase{
            "ParagraphBreaksBeforeBecomeLineSeparators", {{"one\r\ntwo\nthree"}}, 5, {"one\u2028two\u2026"}},
        CutCase{"BlanksBeforeTheEllipsisGo", {{"one \t\nnext"}}, 0, {"one\u2026"}},
        CutCase{"EmptyLastLine", {{"one\n\nthree"}}, 4, {"one\u2028\u2026"}},
        CutCase{"EllipsisTakesTheColourOfTheTextBeforeIt",
                {{"Read 1 chapter in "}, {"24h", kGreen}, {" to get\na"}},
                0,
                {"Read 1 chapter in ", "24h", " to get\u2026"}},
        CutCase{"BreakAcrossTwoRunsIsOne", {{"one\r"}, {"\ntwo\nthree"}}, 5, {"one\u2028", "two\u2026"}}),
    [](const auto& p) { return std::string(p.param.name); });

// Inter has no CJK or emoji: fontconfig's fallback must find a font for every character.
struct ScriptCase {
    const char* name;
    const char* text;
    Font::Weight weight;
};

class Scripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(Scripts, DrawEveryCharacterWithARealGlyph) {
    const ScriptCase& c = GetParam();
    detail::Environment env;
    env.font = Font::system(15, c.weight);
    // Width 200 with unbounded height. The weights vary, so fallback is checked for more than one
    // style.
    const detail::TextFit fit = detail::fitText({TextArgument{c.text}}, env, {200.0, std::nullopt});
    EXPECT_EQ(fit.unknownGlyphs, 0) << "drawn as boxes";
    EXPECT_GT(fit.size.width, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fallback, Scripts,
    ::testing::Values(
        ScriptCase{"Japanese", "ガラスの果樹園 第十二話", Font::Weight::semibold},
        ScriptCase{"Korean", "유리 과수원 12화", Font::Weight::semibold},
        ScriptCase{"SimplifiedChinese", "玻璃果园 第十二章", Font::Weight::regular},
        ScriptCase{"TraditionalChinese", "玻璃果園 第十二章", Font::Weight::bold},
        ScriptCase{"Emoji", "\U0001F34E\u2728\U0001F4D6", Font::Weight::semibold},
        ScriptCase{"EmojiSequences",
                   "\U0001F44D\U0001F3FD \U0001F1EF\U0001F1F5 \U0001F468\u200D\U0001F469\u200D\U0001F467",
                   Font::Weight::regular},
        ScriptCase{"MixedWithLatin", "Chapter 12: ガラス 🍎 유리 玻璃", Font::Weight::semibold}),
    [](const auto& p) { return std::string(p.param.name); });

// The emoji are drawn in colour, not as outlines in the text's colour.
TEST(TextFit, DrawsEmojiInColour) {
    // The text colour is white, so strongly red opaque pixels can only come from a colour glyph.
    // At the default three pixels per point the 40-point canvas has 120 × 120 pixels, and more
    // than 500 must be red.
    const View apple = Text("\U0001F34E").font(Font::system(30)).foregroundColor(Color::white());
    const PixelBuffer pixels = render(apple, {40, 40});
    int red = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const Pixel p = pixels.pixel(x, y);
            red += p.alpha == 255 && p.red > 150 && p.green < 100 && p.blue < 100;
        }
    }
    EXPECT_GT(red, 500);
}

}  // namespace
}  // namespace ui
