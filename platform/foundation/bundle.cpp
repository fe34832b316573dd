/*
 * Holds one process-wide resource directory under a mutex and finds resource files and the bundle
 * identifier in it.
 */
#include "platform/foundation/bundle.hpp"

#include <plist/plist.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace foundation {

Bundle& Bundle::main() {
    static Bundle bundle;
    return bundle;
}

void Bundle::setResourcePath(std::filesystem::path path) {
    std::lock_guard lock(mutex_);
    path_ = std::move(path);
}

std::filesystem::path Bundle::resourcePath() const {
    std::lock_guard lock(mutex_);
    return path_;
}

std::optional<std::filesystem::path> Bundle::pathForResource(std::string_view name,
                                                             std::string_view type) const {
    // Works on a copy of the resource path, so a concurrent setResourcePath cannot change it
    // midway; e.g. ("Info", "plist") names <resource>/Info.plist, and an empty type adds no dot.
    std::filesystem::path file = resourcePath() / name;
    if (!type.empty()) {
        file += ".";
        file += type;
    }
    std::error_code ec;
    // A missing file, a directory or any filesystem error all answer nullopt.
    if (!std::filesystem::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    return file;
}

std::optional<std::string> Bundle::bundleIdentifier() const {
    const auto infoPlist = pathForResource("Info", "plist");
    if (!infoPlist) {
        return std::nullopt;
    }
    std::ifstream in(*infoPlist, std::ios::binary);
    // A file that cannot be read gives no bytes, and parsing them leaves root null.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (root == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> identifier;
    // Only a dictionary root with a string CFBundleIdentifier gives an answer; the string libplist
    // hands back is copied, then freed with free.
    plist_t node = plist_get_node_type(root) == PLIST_DICT ? plist_dict_get_item(root, "CFBundleIdentifier") : nullptr;
    if (node != nullptr && plist_get_node_type(node) == PLIST_STRING) {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        if (text != nullptr) {
            identifier = text;
            std::free(text);
        }
    }
    plist_free(root);
    return identifier;
}

}  // namespace foundation
