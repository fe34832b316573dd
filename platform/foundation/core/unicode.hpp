#pragma once
// Stands for the text semantics of the platform's String: a text is a sequence of Unicode scalars,
// two texts are equal when they are canonically equivalent (their NFC forms are the same scalars),
// hashing agrees with that equality, and ordering follows the scalars of the NFC forms. Here a text
// is UTF-8 in a std::string; utf8proc gives the normal form and simdjson's validator checks UTF-8.
// A std::string can hold bytes that are no UTF-8 at all, which a platform text cannot: such bytes
// are compared and hashed as they are, and toValidUtf8 repairs them where a valid text is needed.
// No grapheme clusters, case folding or locale-aware collation: nothing here needs them.

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

namespace foundation {

bool isValidUtf8(std::string_view text);

// Every maximal invalid subsequence replaced by U+FFFD, as the platform does when it makes a text
// from bytes that are not UTF-8.
std::string toValidUtf8(std::string_view text);

// The NFC form of the text; a text that is not valid UTF-8 comes back unchanged.
std::string nfc(std::string_view text);

// The platform's text equality: the NFC forms are equal.
bool canonicallyEqual(std::string_view a, std::string_view b);

// A hash of the NFC form, so canonically equal texts hash alike.
std::size_t canonicalHash(std::string_view text);

// Orders by the Unicode scalar values of the NFC forms (byte order of UTF-8 is scalar order).
std::strong_ordering canonicalCompare(std::string_view a, std::string_view b);

}  // namespace foundation
