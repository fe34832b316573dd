#pragma once
// Reads values from the top-level dictionary of a property-list file (XML or binary), the format
// of the main bundle's Info.plist and entitlements. Read with libplist; no libplist type shows here.
// Nothing when the file is missing, is no property list, has no dictionary at the top, or the value
// is missing or of another type.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

std::optional<std::string> propertyListString(const std::filesystem::path& file, std::string_view key);

// The texts of an array value; items that are not texts are skipped.
std::optional<std::vector<std::string>> propertyListStringArray(const std::filesystem::path& file, std::string_view key);

}  // namespace foundation
