#pragma once
// Stands for Foundation's localization lookup (NSLocalizedString, NSBundle
// localizedStringForKey:value:table:) in the default string table: `en.lproj/Localizable.strings` of a
// bundle, in the `.strings` format ("key" = "value"; with comments and escapes), read by our own small
// reader. Only English exists here: there is no language preference and no other table; a key that the
// table lacks, or every key when the table is missing or malformed, is its own value.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/core/result.hpp"

namespace foundation {

using StringsTable = std::map<std::string, std::string, std::less<>>;

// Parses the text of a `.strings` file: UTF-8 (a byte-order mark allowed) or UTF-16 with a byte-order
// mark. Entries are `"key" = "value";` or `"key";` (the value is the key); quoted texts know the escapes
// \" \\ \n \t \r \0 \a \b \f \v, \NNN (octal) and \Uxxxx (UTF-16 units, surrogate pairs joined);
// unquoted keys and values of letters, digits and _$+/:.- are allowed. A later entry replaces an
// earlier one of the same key. An error names the line.
Result<StringsTable> parseStringsFile(std::string_view bytes);

// The table of a `.strings` file.
Result<StringsTable> loadStringsTable(const std::filesystem::path& path);

// The value of `key` in the bundle's en.lproj/Localizable.strings; the key itself when absent. The
// table is read once and again only when the file changes; a malformed table is reported once on
// standard error and then treated as empty.
std::string localizedString(std::string_view key, const Bundle& bundle = Bundle::main());

}  // namespace foundation
