/*
 * Reads a property-list file with libplist and converts the parsed tree into a Value.
 * readPropertyListFile checks existence, kind and size before reading the whole file into memory,
 * then hands the bytes to plist_from_memory. It owns the resulting root through PlistPtr while
 * toValue copies it recursively into lists, maps, numbers, texts and truth values. Node types
 * without a case become an absent Value.
 */
#include "platform/services/property_list.hpp"

#include <plist/plist.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

namespace services {
namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

Value toValue(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            uint64_t n = 0;
            plist_get_uint_val(node, &n);
            // libplist keeps negative integers as their two's complement in the unsigned value.
            return Value(static_cast<double>(static_cast<int64_t>(n)));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            char* text = nullptr;
            plist_get_string_val(node, &text);
            // The string is copied before libplist's buffer is freed; a null buffer gives empty
            // text.
            std::string value = text != nullptr ? text : "";
            std::free(text);
            return Value(std::move(value));
        }
        case PLIST_ARRAY: {
            ValueList array;
            const uint32_t count = plist_array_get_size(node);
            for (uint32_t i = 0; i < count; ++i) {
                array.push_back(toValue(plist_array_get_item(node, i)));
            }
            return Value(std::move(array));
        }
        case PLIST_DICT: {
            ValueMap object;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            while (it != nullptr) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                if (key == nullptr) {
                    break;
                }
                // insert_or_assign means a repeated key keeps its later value.
                object.insert_or_assign(key, toValue(item));
                std::free(key);
            }
            std::free(it);
            return Value(std::move(object));
        }
        default:
            return Value();
    }
}

}  // namespace

foundation::Result<Value> readPropertyListFile(const std::filesystem::path& file, std::size_t maxBytes) {
    const std::string name = file.filename().string();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return foundation::Error{"cannot read " + name + ": no such file"};
    }
    if (!std::filesystem::is_regular_file(file, ec)) {
        return foundation::Error{"cannot read " + name + ": not a file"};
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        return foundation::Error{"cannot read " + name + ": " + ec.message()};
    }
    // The size limit is applied before any allocation, so a large file is refused without being
    // read.
    if (size > maxBytes) {
        return foundation::Error{"cannot read " + name + ": larger than " + std::to_string(maxBytes) + " bytes"};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return foundation::Error{"cannot read " + name + ": " + std::strerror(errno)};
    }
    std::string bytes(size, '\0');
    // A read shorter than the size found earlier, such as from a file that shrank in between, is
    // an error.
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::size_t>(in.gcount()) != size) {
        return foundation::Error{"cannot read " + name + ": short read"};
    }
    plist_t root = nullptr;
    // An empty file never reaches the parser and is reported as not a property list.
    if (!bytes.empty()) {
        plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    }
    if (root == nullptr) {
        return foundation::Error{name + " is not a property list"};
    }
    // The owner frees the whole tree when the function returns, after toValue has copied
    // everything out of it.
    PlistPtr owner(root);
    return toValue(root);
}

}  // namespace services
