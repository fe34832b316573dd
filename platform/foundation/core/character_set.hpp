#pragma once
// Stands for Foundation's CharacterSet.whitespacesAndNewlines and String.trimmingCharacters(in:), on
// UTF-8 text: Unicode space separators, the tab, U+000A to U+000D, U+0085 and the line and paragraph
// separators. Invalid UTF-8 is never trimmed.

#include <cstddef>
#include <string_view>

namespace foundation {

bool isWhitespaceOrNewline(char32_t scalar);

// The length in bytes of the white-space-or-newline scalars that the text starts with.
std::size_t leadingWhitespaceAndNewlinesLength(std::string_view text);

// The text with every leading and trailing white-space-or-newline scalar removed.
std::string_view trimmingWhitespaceAndNewlines(std::string_view text);

}  // namespace foundation
