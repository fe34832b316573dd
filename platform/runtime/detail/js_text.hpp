#pragma once
// Texts between UTF-8 (ours) and the engine's UTF-16 strings. Both directions are lossless for valid
// text and keep embedded NUL characters; invalid UTF-8 bytes and lone surrogates become U+FFFD.

#include <JavaScriptCore/JavaScript.h>

#include <string>
#include <string_view>

namespace runtime::detail {

JSStringRef makeJSString(std::string_view utf8);  // the caller releases it
std::string fromJSString(JSStringRef string);

}  // namespace runtime::detail
