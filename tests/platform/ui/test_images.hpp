#pragma once
// Images the ui tests draw at test time, into a temporary folder of their own.

#include <filesystem>

#include "platform/ui/color.hpp"

namespace ui::testing {

// A temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A PNG of `width` × `height` pixels, the left half `left` and the right half `right`.
std::filesystem::path writeTwoColorPNG(const std::filesystem::path& file, int width, int height, Color left, Color right);

}  // namespace ui::testing
