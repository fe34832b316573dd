#pragma once
// Reads values from the top-level dictionary of a property-list file (XML or binary), the format
// of the main bundle's Info.plist and entitlements. Read with libplist; no libplist type shows here.
// A file that is not a usable property list (a string or key holding a NUL, nesting deeper than 512
// levels, shared objects expanding beyond the node budget: property_list_check.hpp) is refused as a
// whole. A key given twice answers its last value.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/core/result.hpp"

namespace foundation {

// Larger than any bundle file; a larger one is refused unread.
inline constexpr std::size_t kMaxBundlePropertyListBytes = 1 << 20;

// The text under `key`; nothing when the top is no dictionary or the value is missing or of
// another type. An error, naming the file by its path, when the file cannot be read or is not a
// usable property list.
Result<std::optional<std::string>> readPropertyListString(const std::filesystem::path& file, std::string_view key);

// The texts of an array value; items that are not texts are skipped.
Result<std::optional<std::vector<std::string>>> readPropertyListStringArray(const std::filesystem::path& file,
                                                                            std::string_view key);

// The same, giving nothing for a file that gives an error: the error is reported on standard error
// ("property list: <path> is not a usable property list: ...").
std::optional<std::string> propertyListString(const std::filesystem::path& file, std::string_view key);
std::optional<std::vector<std::string>> propertyListStringArray(const std::filesystem::path& file,
                                                                std::string_view key);

}  // namespace foundation
