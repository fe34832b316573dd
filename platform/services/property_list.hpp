#pragma once
// Reads a property-list file (XML or binary, through libplist) into a `Value`: dictionaries become
// objects, arrays arrays, strings texts, booleans booleans, integers and reals numbers; data blobs
// and dates become null (nothing here reads them). Used for the cloud-service options and the
// update manifests; libplist stays out of the headers.

#include <cstddef>
#include <filesystem>

#include "platform/foundation/core/result.hpp"
#include "platform/services/value.hpp"

namespace services {

// Fails with a message naming the file when it is missing, unreadable, not a regular file, larger
// than `maxBytes`, not a property list or not a usable one (a string or key holding a NUL, nesting
// deeper than 512 levels, shared objects expanding beyond the node budget: see
// platform/foundation/files/property_list_check.hpp). A key given twice keeps its last value.
foundation::Result<Value> readPropertyListFile(const std::filesystem::path& file, std::size_t maxBytes = 1 << 20);

}  // namespace services
