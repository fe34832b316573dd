/*
 * Checks that trimming takes Unicode white space and newlines such as U+2003 and U+2029 only from
 * the two ends, keeps a zero width space and leaves a cut UTF-8 sequence alone, and how the
 * scanner reads hex.
 */
#include "platform/foundation/core/character_set.hpp"

#include <gtest/gtest.h>

#include "platform/foundation/core/scanner.hpp"

namespace foundation {
namespace {

TEST(TrimmingWhitespaceAndNewlines, RemovesUnicodeSeparatorsAtBothEndsOnly) {
    EXPECT_EQ(trimmingWhitespaceAndNewlines("\u2003\r\n a b \u2029\u000B"), "a b");
    EXPECT_EQ(trimmingWhitespaceAndNewlines(" \u200B "), "\u200B");  // zero width space is no separator
    EXPECT_EQ(trimmingWhitespaceAndNewlines("\t\n"), "");
    EXPECT_EQ(trimmingWhitespaceAndNewlines("x\xE2\x80"), "x\xE2\x80");  // a cut sequence stays
}

TEST(ScannerHex, StopsAtTheFirstOtherCharacterAndMovesPastTheDigits) {
    Scanner scanner("  0x1fG");
    std::uint64_t value = 7;
    ASSERT_TRUE(scanner.scanHexLongLong(value));
    EXPECT_EQ(value, 0x1Fu);
    // 6 is just past "1f": the blanks and the 0x prefix are skipped and G stops the digits; a
    // failed scan then leaves both value and location as they were.
    EXPECT_EQ(scanner.scanLocation(), 6u);
    EXPECT_FALSE(scanner.scanHexLongLong(value));
    EXPECT_EQ(value, 0x1Fu);
    EXPECT_EQ(scanner.scanLocation(), 6u);
}

}  // namespace
}  // namespace foundation
