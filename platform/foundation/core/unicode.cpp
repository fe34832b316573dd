#include "platform/foundation/core/unicode.hpp"

#include <simdjson.h>
#include <utf8proc.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace foundation {
namespace {

bool isAscii(std::string_view text) {
    unsigned char any = 0;
    for (const char c : text) {
        any |= static_cast<unsigned char>(c);
    }
    return any < 0x80;
}

// The length of the valid UTF-8 sequence at the start of `text`, or, when the bytes there are not
// one, the negated length of the maximal invalid subpart (at least one byte).
long sequenceAt(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return -1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= text.size()) {
            return -static_cast<long>(i);
        }
        const unsigned char b = byte(i);
        const bool fits = i == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
        if (!fits) {
            return -static_cast<long>(i);
        }
    }
    return static_cast<long>(length);
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    return simdjson::validate_utf8(text.data(), text.size());
}

std::string toValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const long length = sequenceAt(text);
        if (length > 0) {
            out.append(text.substr(0, static_cast<std::size_t>(length)));
            text.remove_prefix(static_cast<std::size_t>(length));
        } else {
            out.append("\xEF\xBF\xBD");
            text.remove_prefix(static_cast<std::size_t>(-length));
        }
    }
    return out;
}

std::string nfc(std::string_view text) {
    // ASCII is its own normal form; most texts of this system are ASCII, so spare utf8proc the work.
    if (isAscii(text) || !isValidUtf8(text)) {
        return std::string(text);
    }
    utf8proc_uint8_t* mapped = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                     static_cast<utf8proc_ssize_t>(text.size()), &mapped,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owner(mapped, &std::free);
    if (length < 0) {
        return std::string(text);
    }
    return std::string(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) {
        return true;
    }
    if (isAscii(a) && isAscii(b)) {
        return false;
    }
    return nfc(a) == nfc(b);
}

std::size_t canonicalHash(std::string_view text) {
    if (isAscii(text)) {
        return std::hash<std::string_view>{}(text);
    }
    return std::hash<std::string>{}(nfc(text));
}

std::strong_ordering canonicalCompare(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b)) {
        return a <=> b;
    }
    // std::string compares chars as unsigned through char_traits, which is UTF-8's scalar order.
    return nfc(a).compare(nfc(b)) <=> 0;
}

}  // namespace foundation
