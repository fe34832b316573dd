/*
 * Trims Unicode white space and newlines from both ends of UTF-8 text by decoding one scalar at a
 * time: forward from the start, and backward by finding where the last scalar starts. Any bytes
 * that do not decode to a valid scalar stop the trimming on that side.
 */
#include "platform/foundation/core/character_set.hpp"

#include <optional>

namespace foundation {
namespace {

struct Decoded {
    char32_t scalar;
    std::size_t length;
};

// Decodes the scalar that starts at `at`; nothing for an invalid or truncated sequence.
std::optional<Decoded> decodeAt(std::string_view text, std::size_t at) {
    // Callers keep at < text.size(); the later bytes are read only after the length check below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t scalar = 0;
    if (lead < 0x80) {
        return Decoded{lead, 1};
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        scalar = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        scalar = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        scalar = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        scalar = (scalar << 6) | (byte(i) & 0x3F);
    }
    // Indexed by length: a scalar below the smallest of its length is overlong, e.g. C0 80 decodes
    // to 0 in two bytes and is refused.
    constexpr char32_t smallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (scalar < smallestOfLength[length] || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) {
        return std::nullopt;  // overlong, out of range or a surrogate
    }
    return Decoded{scalar, length};
}

// Finds where the last scalar before `end` starts (continuation bytes are 10xxxxxx).
std::size_t lastScalarStart(std::string_view text, std::size_t end) {
    std::size_t start = end - 1;
    // Steps back over at most three continuation bytes; if more precede, start lands on a
    // continuation byte, which decodeAt refuses.
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        --start;
    }
    return start;
}

}  // namespace

bool isWhitespaceOrNewline(char32_t c) {
    switch (c) {
        case 0x0009:
        case 0x000A:
        case 0x000B:
        case 0x000C:
        case 0x000D:
        case 0x0020:
        case 0x0085:
        case 0x00A0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            // U+2000 to U+200A, the space separators from en quad to hair space.
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::size_t leadingWhitespaceAndNewlinesLength(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto decoded = decodeAt(text, begin);
        if (!decoded || !isWhitespaceOrNewline(decoded->scalar)) {
            break;
        }
        begin += decoded->length;
    }
    return begin;
}

std::string_view trimmingWhitespaceAndNewlines(std::string_view text) {
    const std::size_t begin = leadingWhitespaceAndNewlinesLength(text);
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t start = lastScalarStart(text, end);
        const auto decoded = decodeAt(text, start);
        // A scalar that does not end exactly at end means the bytes before end are not one whole
        // scalar, so trimming stops. E.g. bytes 20 78 C2 A0: begin is 1, the scalar at 2 is
        // U+00A0, end becomes 2, then 'x' stops it, leaving "x".
        if (!decoded || start + decoded->length != end || !isWhitespaceOrNewline(decoded->scalar)) {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace foundation
