/*
 * Reads a property-list file whole into memory, parses it with libplist and looks up one key of
 * its top-level dictionary. `readRoot` owns the parsed tree through a unique_ptr whose deleter
 * calls plist_free, so each return frees it. `valueForKey` and the array items hand out nodes
 * borrowed from that tree, and `stringOf` copies their text out. Each failed step yields nullptr,
 * and that ends as an empty optional.
 */
#include "platform/foundation/property_list.hpp"

#include <plist/plist.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace foundation {
namespace {

struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistRoot = std::unique_ptr<void, PlistFree>;

PlistRoot readRoot(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty root, which `valueForKey` treats like a file
    // without the key.
    if (!in) {
        return nullptr;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    plist_t root = nullptr;
    // When the bytes do not parse, `root` stays nullptr, so a non-plist file also ends as an empty
    // root.
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    return PlistRoot(root);
}

plist_t valueForKey(const PlistRoot& root, std::string_view key) {
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) {
        return nullptr;
    }
    // The key is copied into a std::string because a string_view need not end with a null
    // character, and libplist reads a C string.
    return plist_dict_get_item(root.get(), std::string(key).c_str());
}

std::optional<std::string> stringOf(plist_t node) {
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) {
        return std::nullopt;
    }
    char* text = nullptr;
    plist_get_string_val(node, &text);
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string value = text;
    // libplist hands back its own malloc'd copy, so it is freed once it has been copied into the
    // std::string.
    std::free(text);
    return value;
}

}  // namespace

std::optional<std::string> propertyListString(const std::filesystem::path& file, std::string_view key) {
    const PlistRoot root = readRoot(file);
    return stringOf(valueForKey(root, key));
}

std::optional<std::vector<std::string>> propertyListStringArray(const std::filesystem::path& file,
                                                                std::string_view key) {
    // `root` stays alive until the loop ends, because `array` and its items are nodes inside it.
    const PlistRoot root = readRoot(file);
    plist_t array = valueForKey(root, key);
    if (array == nullptr || plist_get_node_type(array) != PLIST_ARRAY) {
        return std::nullopt;
    }
    std::vector<std::string> values;
    const uint32_t count = plist_array_get_size(array);
    for (uint32_t i = 0; i < count; ++i) {
        // Items that are not strings are dropped, so ["a", 3, "b"] gives {"a", "b"}; an empty
        // array gives an empty vector, not nullopt.
        if (auto text = stringOf(plist_array_get_item(array, i))) {
            values.push_back(std::move(*text));
        }
    }
    return values;
}

}  // namespace foundation
