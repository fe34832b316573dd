/*
 * Tests UTF-8 checking and repair and the canonical text functions nfc, canonicallyEqual,
 * canonicalHash and canonicalCompare. Canonically equivalent spellings, such as a precomposed é
 * and e followed by a combining acute, must compare equal, hash alike and order as equal; order is
 * by Unicode scalar value after normalization, and bytes that are not UTF-8 compare as they are.
 */
#include "platform/foundation/core/unicode.hpp"

#include <gtest/gtest.h>

namespace foundation {
namespace {

TEST(Utf8, ValidityFollowsTheStandard) {
    EXPECT_TRUE(isValidUtf8(""));
    EXPECT_TRUE(isValidUtf8(std::string("a\0b", 3)));
    EXPECT_TRUE(isValidUtf8("\u00e9\uFFFF\U0010FFFF"));
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));          // overlong
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(isValidUtf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
    EXPECT_FALSE(isValidUtf8("\xE2\x82"));          // cut
    EXPECT_FALSE(isValidUtf8("\x80"));
}

TEST(Utf8, RepairReplacesEachMaximalInvalidSubpart) {
    EXPECT_EQ(toValidUtf8("a\u00e9b"), "a\u00e9b");
    EXPECT_EQ(toValidUtf8("a\xE2\x82z"), "a\uFFFDz");                // one cut sequence, one mark
    // F0 80 cannot begin any valid four-byte sequence, so each byte is its own maximal subpart
    // with its own mark, unlike the cut E2 82 above, which is one valid prefix and gets one mark.
    EXPECT_EQ(toValidUtf8("\xF0\x80\x80"), "\uFFFD\uFFFD\uFFFD");    // no valid prefix at all
    EXPECT_EQ(toValidUtf8("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(toValidUtf8("\xFF\xC3\xA9"), "\uFFFD\u00e9");
}

TEST(CanonicalText, EquivalentFormsAreEqualHashAlikeAndOrderAlike) {
    const std::string composed = "caf\u00e9";
    const std::string decomposed = "cafe\u0301";
    EXPECT_EQ(nfc(decomposed), composed);
    EXPECT_TRUE(canonicallyEqual(composed, decomposed));
    EXPECT_EQ(canonicalHash(composed), canonicalHash(decomposed));
    EXPECT_EQ(canonicalCompare(composed, decomposed), std::strong_ordering::equal);
    // Combining marks in either order that NFC puts in canonical order.
    EXPECT_TRUE(canonicallyEqual("a\u0323\u0302", "a\u0302\u0323"));
    EXPECT_FALSE(canonicallyEqual("cafe", composed));
    EXPECT_FALSE(canonicallyEqual("abc", "abd"));
}

TEST(CanonicalText, OrderIsByScalarValue) {
    EXPECT_EQ(canonicalCompare("Z", "a"), std::strong_ordering::less);
    EXPECT_EQ(canonicalCompare("z", "\u00e9"), std::strong_ordering::less);        // U+7A < U+E9
    EXPECT_EQ(canonicalCompare("\uFFFD", "\U0001F600"), std::strong_ordering::less);  // BMP before astral
    EXPECT_EQ(canonicalCompare("e\u0301", "e\u0302"), std::strong_ordering::less);  // U+E9 < U+EA
    EXPECT_EQ(canonicalCompare("ab", "a"), std::strong_ordering::greater);
}

TEST(CanonicalText, BytesThatAreNoUtf8CompareAsTheyAre) {
    // The invalid FF leaves the whole string as it was; e and U+0301 are not composed into é.
    EXPECT_EQ(nfc("e\u0301\xFF"), "e\u0301\xFF");
    EXPECT_TRUE(canonicallyEqual("\xFF", "\xFF"));
    EXPECT_FALSE(canonicallyEqual("\xFF", "\xFE"));
    EXPECT_EQ(canonicalHash("\xFF"), canonicalHash("\xFF"));
}

}  // namespace
}  // namespace foundation
