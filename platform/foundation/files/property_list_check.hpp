#pragma once
// Checks the bytes of a property list before libplist builds anything from them, for what libplist
// does not bound itself: a string or key holding a NUL (libplist asserts on it, or silently cuts the
// text at it), objects that a binary list shares many times over (libplist copies each reference
// afresh, so a few hundred bytes can expand to gigabytes), and nesting deep enough to exhaust the
// stack of libplist's own recursive parse and free. The property-list reader runs it first.
//
// Binary lists ("bplist00") are walked through their offset table and object references without
// building anything: the walk counts the nodes the list expands to (each reference to a shared
// object counts again, a dictionary entry counts its key and its value), its depth and every
// string's code units, and refuses a reference cycle. XML lists are refused when they hold a NUL
// byte (no XML text may); their nesting is counted on the <array> and <dict> tags.

#include <cstddef>
#include <string_view>

#include "platform/foundation/core/result.hpp"

namespace foundation {

// Arrays and dictionaries inside one another, the outermost counting one.
inline constexpr std::size_t kMaxPropertyListDepth = 512;
// Nodes a binary list may expand to. A 64 KB binary list that shares nothing holds fewer than 22,000
// (every object but the top takes at least a byte, an offset and a reference), so this refuses only
// lists whose sharing would multiply them.
inline constexpr std::size_t kMaxPropertyListNodes = 32 * 1024;

// True when the bytes are a binary property list (they begin "bplist00"); else they are read as XML.
bool isBinaryPropertyList(std::string_view bytes);

// Done when libplist may read the bytes. Otherwise the error says why, to follow "<file> is ":
// "not a property list" when a binary list's structure is broken, else "not a usable property list:
// " and the reason ("a string holds a NUL character", "too deeply nested (more than 512 levels)",
// "its shared objects expand beyond 32768 nodes", "it holds more than 32768 objects", "an object
// contains itself").
Status checkPropertyListBytes(std::string_view bytes);

}  // namespace foundation
