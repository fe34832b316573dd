#pragma once
// Test helper: property lists made to hurt a reader, as the readers' table and the host's launch
// tests both use them. Each keeps its value under the top-level key "k".

#include <string>
#include <string_view>

#include "tests/support/binary_plist.hpp"

namespace tarn::testing {

inline std::string xmlPropertyList(std::string_view body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + std::string(body) + "\n</plist>\n";
}

// {k: <levels - 1 arrays inside one another, the innermost holding a text>}: `levels` containers
// deep, the top dictionary counting one.
inline std::string nestedXml(std::size_t levels) {
    std::string open;
    std::string close;
    for (std::size_t i = 1; i < levels; ++i) {
        open += "<array>";
        close += "</array>";
    }
    return xmlPropertyList("<dict><key>k</key>" + open + "<string>deep</string>" + close + "</dict>");
}

inline std::string nestedBinary(std::size_t levels) {
    BinaryPlist plist(levels < 200 ? 1 : 2);
    const auto top = plist.reserve();
    const auto key = plist.ascii("k");
    auto inner = plist.ascii("deep");
    for (std::size_t i = 1; i < levels; ++i) inner = plist.array({inner});
    plist.setDict(top, {{key, inner}});
    return plist.bytes();
}

// {k: a chain of `arrays` arrays, each referring twice to the next}: a couple of hundred bytes that
// expand to 2^arrays nodes when each reference is copied afresh.
inline std::string sharedReferences(std::size_t arrays = 40) {
    BinaryPlist plist;
    const auto top = plist.reserve();
    const auto key = plist.ascii("k");
    auto next = plist.ascii("x");
    for (std::size_t i = 0; i < arrays; ++i) next = plist.array({next, next});
    plist.setDict(top, {{key, next}});
    return plist.bytes();
}

// {k: "com.example\0x"}, a binary string with a NUL inside.
inline std::string binaryStringWithNul() {
    BinaryPlist plist;
    const auto top = plist.reserve();
    plist.setDict(top, {{plist.ascii("k"), plist.ascii(std::string_view("com.example\0x", 13))}});
    return plist.bytes();
}

}  // namespace tarn::testing
