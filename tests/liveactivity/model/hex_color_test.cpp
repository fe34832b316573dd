/*
 * Checks colorFromHex against a table of texts, each of which must give an opaque sRGB colour with
 * channels in 1/255 steps. The cases fix how the parser reads its input. Unicode whitespace around
 * the text is trimmed and a 0x or 0X prefix is skipped. Every "#" is passed over, as is a blank
 * right after one. Reading stops at the first other character. The low 24 bits of the number read
 * become red, green and blue.
 */
#include "liveactivity/model/hex_color.hpp"

#include <gtest/gtest.h>

namespace tarn {
namespace {

struct HexCase {
    const char* name;
    std::string_view text;
    double red, green, blue;  // in 1/255 steps
};

// 34, 184 and 112 are the bytes 0x22, 0xB8 and 0x70 of the hex texts below.
const ui::Color kBrandGreen = ui::Color::sRGB(34 / 255.0, 184 / 255.0, 112 / 255.0);

class ColorFromHex : public ::testing::TestWithParam<HexCase> {};

TEST_P(ColorFromHex, GivesTheNamedOpaqueColour) {
    const HexCase& c = GetParam();
    // The expected colour is built with opacity 1 spelled out, so any other alpha fails the
    // comparison.
    EXPECT_EQ(colorFromHex(c.text), ui::Color::sRGB(c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1));
}

// Worked cases: "12zzzz" stops at "z", leaving 0x12 = 18 in blue. "#FFF" is 0x000FFF, so green
// gets 0x0F = 15 and blue 255. "#FF22B870" keeps only the low 24 bits. Seventeen digits need 68
// bits, so the value saturates and its low bits are all ones. Leading zeros add no bits.
// "\xC0\xA0" is not valid UTF-8, so it is not trimmed and reading stops there, giving black.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorFromHex,
    ::testing::Values(
        HexCase{"NumberSign", "#22B870", 34, 184, 112}, HexCase{"LowerCase", "#22b870", 34, 184, 112},
        HexCase{"NoNumberSign", "22B870", 34, 184, 112},
        HexCase{"BlanksAndLineBreak", "  \t#22B870\n", 34, 184, 112},
        HexCase{"UnicodeSpacesTrimmed", "\u3000\u00A0#22B870\u2028\u0085", 34, 184, 112},
        HexCase{"ZeroXPrefix", "0x22B870", 34, 184, 112}, HexCase{"UpperZeroXPrefix", "0X22B870", 34, 184, 112},
        HexCase{"TwoNumberSigns", "##22B870", 34, 184, 112},
        HexCase{"NumberSignInTheMiddle", "22B#870", 34, 184, 112},
        HexCase{"BlankAfterNumberSignSkipped", "# 22B870", 34, 184, 112},
        HexCase{"White", "#ffffff", 255, 255, 255}, HexCase{"Black", "#000000", 0, 0, 0},
        HexCase{"Empty", "", 0, 0, 0}, HexCase{"LoneNumberSign", "#", 0, 0, 0},
        HexCase{"LettersBeyondF", "#zz1234", 0, 0, 0}, HexCase{"OnlyBlanks", " \n ", 0, 0, 0},
        HexCase{"DigitsBeforeOtherCharacter", "12zzzz", 0, 0, 18},
        HexCase{"ThreeDigitsNotExpanded", "#FFF", 0, 15, 255},
        HexCase{"EightDigitsIgnoreFirstTwo", "#FF22B870", 34, 184, 112},
        HexCase{"MoreThan16DigitsSaturateToWhite", "#12345678901234567", 255, 255, 255},
        HexCase{"LeadingZerosDoNotSaturate", "00000000000000000022B870", 34, 184, 112},
        HexCase{"PrefixWithoutDigitIsZero", "0xzz", 0, 0, 0},
        HexCase{"InvalidUtf8IsNotTrimmed", "\xC0\xA0#22B870", 0, 0, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ColorFromHexOpacity, IsAlwaysOneSoViewsApplyTheirOwn) {
    EXPECT_EQ(colorFromHex("#22B870"), kBrandGreen);
    // withOpacity replaces the opacity of 1 rather than multiplying into another value.
    EXPECT_DOUBLE_EQ(colorFromHex("#ffffff").withOpacity(0.8).opacity, 0.8);
}

}  // namespace
}  // namespace tarn
