#pragma once

#include <string_view>

#include "platform/ui/color/color.hpp"

namespace tarn {

// The opaque sRGB colour named by the last six hex digits of a text such as "#22B870"; opaque black
// when the text starts with no hex digit. Never fails.
ui::Color colorFromHex(std::string_view hex);

}  // namespace tarn
