#pragma once
// Images the ui tests draw at test time (into a tarn::testing::TempDir).

#include <filesystem>

#include "platform/ui/color/color.hpp"
#include "tests/support/temp_dir.hpp"

namespace tarn::testing {

// A PNG of `width` × `height` pixels, the left half `left` and the right half `right`.
std::filesystem::path writeTwoColorPNG(const std::filesystem::path& file, int width, int height,
                                       ui::Color left, ui::Color right);

}  // namespace tarn::testing
