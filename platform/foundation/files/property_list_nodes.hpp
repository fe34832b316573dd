#pragma once
// The one edge between the property-list reader (property_list.hpp) and libplist: bytes are checked
// (property_list_check.hpp) before libplist parses them, and nodes are read here. Only the reader's
// .cpp file includes this header; libplist stays out of every other header.
//
// Two rules the reader keeps through it: a string is read by pointer and length, never through
// libplist's NUL-terminated copy (which asserts, or cuts the text, at a NUL), and a dictionary that
// gives a key twice (a binary list can) answers its last value, as libplist's XML reader does.
// Keys come from libplist as NUL-terminated copies; the check has refused every key holding a NUL,
// so none is cut short.

#include <plist/plist.h>

#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/foundation/core/result.hpp"

namespace foundation::plist {

struct NodeFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using OwnedNode = std::unique_ptr<std::remove_pointer_t<plist_t>, NodeFree>;

// The root of the property list in `bytes`. The error follows "<file> is ": "not a property list" or
// "not a usable property list: <why>".
Result<OwnedNode> parse(std::string_view bytes);

// The text of a string node, valid while the node lives; an error when it holds a NUL.
Result<std::string_view> stringValue(plist_t node);

// Calls `visit` with each entry of a dictionary node in the order of the file, a repeated key once
// per occurrence.
void forEachEntry(plist_t dictionary, const std::function<void(std::string_view key, plist_t value)>& visit);

// Calls `visit` with each item of an array node in order. (Iterated, not indexed: libplist finds an
// item by its index by walking the list from the start.)
void forEachItem(plist_t array, const std::function<void(plist_t item)>& visit);

// The value of the last entry under `key`, or null.
plist_t valueForKey(plist_t dictionary, std::string_view key);

}  // namespace foundation::plist
