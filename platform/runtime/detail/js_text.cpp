/*
 * Converts text between UTF-8 strings and the engine's UTF-16 strings. makeJSString decodes one
 * scalar at a time with decodeUtf8 and splits values above U+FFFF into surrogate pairs.
 * fromJSString rejoins valid pairs and re-encodes each scalar with appendUtf8. Neither direction
 * ever fails.
 */
#include "platform/runtime/detail/js_text.hpp"

#include <vector>

namespace runtime::detail {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one scalar value at `at`, advancing past it; invalid sequences give U+FFFD and one byte.
char32_t decodeUtf8(std::string_view text, std::size_t& at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    // The lead byte alone fixes the length: 0xE2 gives 3. Leads 0x80–0xC1 give 0, which covers
    // stray continuation bytes and the overlong two-byte leads C0 and C1.
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // Leads above F4 could only encode values past U+10FFFF. A sequence cut short by the end of
    // the text is also rejected here, before any read past the end.
    if (length == 0 || lead > 0xF4 || at + length > text.size()) {
        ++at;
        return kReplacement;
    }
    // The mask keeps the lead's payload bits: for length 3, 0xFF >> 4 = 0x0F.
    char32_t value = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the bad byte is decoded again as the start of the
            // next sequence.
            ++at;
            return kReplacement;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // Two-byte overlongs are already excluded by the C2 floor. E0 80 80, for example, yields 0,
    // which is below 0x800 and so overlong.
    bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++at;
        return kReplacement;
    }
    at += length;
    return value;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

JSStringRef makeJSString(std::string_view utf8) {
    std::vector<JSChar> units;
    // Each input byte yields at most one code unit, so this reserve is always enough.
    units.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t c = decodeUtf8(utf8, at);
        // Example: U+1F600 minus 0x10000 is 0xF600, giving the high unit D800+0x3D=D83D and the
        // low unit DC00+0x200=DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            units.push_back(static_cast<JSChar>(0xD800 + (c >> 10)));
            units.push_back(static_cast<JSChar>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<JSChar>(c));
        }
    }
    return JSStringCreateWithCharacters(units.data(), units.size());
}

std::string fromJSString(JSStringRef string) {
    const JSChar* units = JSStringGetCharactersPtr(string);
    std::size_t length = JSStringGetLength(string);
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = units[i];
        // Example: D83D followed by DE00 gives 0x10000+(0x3D<<10)+0x200 = 0x1F600, and both units
        // are consumed.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace runtime::detail
