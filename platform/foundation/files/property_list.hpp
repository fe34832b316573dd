#pragma once
// Reads property-list files (XML or binary, through libplist): the main bundle's Info.plist and
// entitlements, the cloud-service options and the update manifests. A file becomes a `Value`:
// dictionaries become maps, arrays lists, strings texts, booleans booleans, integers and reals
// numbers; data blobs and dates become null (nothing here reads them). No libplist type shows here.
// A file that is not a usable property list (a string or key holding a NUL, nesting deeper than 512
// levels, shared objects expanding beyond the node budget: property_list_check.hpp) is refused as a
// whole. A key given twice answers its last value. The conversion does not recurse.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/core/result.hpp"
#include "platform/foundation/core/value.hpp"

namespace foundation {

// Larger than any bundle file; a larger one is refused unread.
inline constexpr std::size_t kMaxBundlePropertyListBytes = 1 << 20;

// How an error names the file: the bundle's readers by its whole path, the services (whose log
// lines carry the message) by its file name alone.
enum class FileNamed { byPath, byName };

// The value the file holds. Fails with a message naming the file when it is missing, unreadable, not
// a regular file, larger than `maxBytes`, not a property list ("<file> is not a property list") or
// not a usable one ("<file> is not a usable property list: <why>").
Result<Value> readPropertyListFile(const std::filesystem::path& file,
                                   std::size_t maxBytes = kMaxBundlePropertyListBytes,
                                   FileNamed named = FileNamed::byPath);

// The text under `key` of the top-level dictionary; nothing when the top is no dictionary or the
// value is missing or of another type. An error, naming the file by its path, when the file cannot
// be read or is not a usable property list.
Result<std::optional<std::string>> readPropertyListString(const std::filesystem::path& file,
                                                          std::string_view key);

// The texts of an array value; items that are not texts are skipped.
Result<std::optional<std::vector<std::string>>> readPropertyListStringArray(const std::filesystem::path& file,
                                                                            std::string_view key);

// The same, giving nothing for a file that gives an error: the error is reported on standard error
// ("property list: <path> is not a usable property list: ...").
std::optional<std::string> propertyListString(const std::filesystem::path& file, std::string_view key);
std::optional<std::vector<std::string>> propertyListStringArray(const std::filesystem::path& file,
                                                                std::string_view key);

}  // namespace foundation
