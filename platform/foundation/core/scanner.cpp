/*
 * Reads a hexadecimal number at the scanner's position after skipping leading white space, and
 * moves the position past the number only when at least one digit was read.
 */
#include "platform/foundation/core/scanner.hpp"

#include <limits>

#include "platform/foundation/core/character_set.hpp"

namespace foundation {
namespace {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

bool Scanner::scanHexLongLong(std::uint64_t& value) {
    std::size_t at = location_ + leadingWhitespaceAndNewlinesLength(text_.substr(location_));

    // The prefix counts only when a digit follows it; otherwise its "0" is the number.
    if (at + 2 < text_.size() && text_[at] == '0' && (text_[at + 1] == 'x' || text_[at + 1] == 'X') &&
        hexDigitValue(text_[at + 2]) >= 0) {
        // "0x1f" skips the prefix and reads 1f; "0xg" keeps it, so only the "0" is read and the
        // position stops before the x.
        at += 2;
    }

    std::uint64_t result = 0;
    bool overflowed = false;
    std::size_t digits = 0;
    for (; at < text_.size(); ++at, ++digits) {
        const int digit = hexDigitValue(text_[at]);
        if (digit < 0) {
            break;
        }
        // Shifting by four would drop a nonzero top nibble; leading zeros keep the result small,
        // so "00000000000000001" does not count as overflow.
        if (result > (std::numeric_limits<std::uint64_t>::max() >> 4)) {
            overflowed = true;
        }
        result = (result << 4) | static_cast<std::uint64_t>(digit);
    }
    if (digits == 0) {
        return false;
    }
    value = overflowed ? std::numeric_limits<std::uint64_t>::max() : result;
    location_ = at;
    return true;
}

}  // namespace foundation
