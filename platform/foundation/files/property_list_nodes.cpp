/*
 * Wraps the libplist calls the reader needs. parse runs checkPropertyListBytes before passing the
 * bytes to the binary or the XML parser. stringValue refuses texts holding a NUL. The iteration
 * helpers walk a dictionary or an array through libplist's iterators and free the iterators and
 * key copies they receive.
 */
#include "platform/foundation/files/property_list_nodes.hpp"

#include <cstdlib>
#include <cstring>

#include "platform/foundation/files/property_list_check.hpp"

namespace foundation::plist {

Result<OwnedNode> parse(std::string_view bytes) {
    // The check must come first: without it, libplist would parse NULs, deep nesting and
    // shared-object blowups.
    if (auto checked = checkPropertyListBytes(bytes); !checked) return checked.error();
    plist_t root = nullptr;
    // Each form goes to its own parser, so the one the check walked is the one that reads.
    const auto length = static_cast<uint32_t>(bytes.size());
    if (isBinaryPropertyList(bytes)) {
        plist_from_bin(bytes.data(), length, &root);
    } else if (!bytes.empty()) {
        plist_from_xml(bytes.data(), length, &root);
    }
    if (root == nullptr) return Error{"not a property list"};
    return OwnedNode(root);
}

Result<std::string_view> stringValue(plist_t node) {
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    // A null pointer gives an empty text rather than an error.
    if (text == nullptr) return std::string_view();
    const std::string_view value(text, static_cast<std::size_t>(length));
    // libplist reports the length separately, so a NUL inside the text is found here.
    if (value.find('\0') != std::string_view::npos)
        return Error{"not a usable property list: a string holds a NUL character"};
    return value;
}

void forEachEntry(plist_t dictionary, const std::function<void(std::string_view key, plist_t value)>& visit) {
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dictionary, &it);
    while (it != nullptr) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dictionary, it, &key, &value);
        // A null key marks the end. The key is freed right after visit returns, so visit must copy
        // it if it keeps it.
        if (key == nullptr) break;
        visit(key, value);
        std::free(key);
    }
    std::free(it);
}

void forEachItem(plist_t array, const std::function<void(plist_t item)>& visit) {
    plist_array_iter it = nullptr;
    plist_array_new_iter(array, &it);
    while (it != nullptr) {
        plist_t item = nullptr;
        plist_array_next_item(array, it, &item);
        // A null item marks the end of the array.
        if (item == nullptr) break;
        visit(item);
    }
    std::free(it);
}

// Scans every entry without stopping, so for a repeated key the last match wins, as in the Value
// conversion.
plist_t valueForKey(plist_t dictionary, std::string_view key) {
    plist_t found = nullptr;
    forEachEntry(dictionary, [&](std::string_view entryKey, plist_t value) {
        if (entryKey == key) found = value;
    });
    return found;
}

}  // namespace foundation::plist
