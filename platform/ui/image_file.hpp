#pragma once
// Stands for an image decoded from a file (what UIImage(contentsOfFile:) gives the view framework): a
// raster image the platform reads (PNG, JPEG, GIF, BMP, TIFF; WebP and HEIC where gdk-pixbuf has a
// loader) whose whole data decodes, upright after its stored (EXIF) orientation. Opening checks this
// by decoding the file once without keeping its pixels, so a damaged file is no image, exactly like a
// missing one; the pixels are decoded again only when the image is drawn, at the size it is drawn, so
// a 6000 × 4000 photo or a 12,000 × 12,000 PNG shown as a 51 × 81 point cover never exists whole in
// memory. A format that can only decode whole (all but PNG and JPEG) is no image when that would take
// more than a few megabytes; nor are vector and text formats (SVG, XPM). The file is read again at
// each drawing; a file that changes or vanishes after opening draws its new content or nothing.
// Image scale is 1: one pixel of the file is one point.

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/ui/geometry.hpp"

namespace ui {

class ImageFile {
public:
    // The image at `path`, or nothing when there is no such file, it cannot be read, is no image or
    // does not decode whole.
    static std::optional<ImageFile> open(const std::filesystem::path& path);

    // The image asset `name` of the main bundle: its file Assets/<name>.png, when that is an image.
    static std::optional<ImageFile> asset(std::string_view name);

    const std::filesystem::path& path() const { return path_; }
    // The image's own upright size, in pixels (and points).
    Size pixelSize() const { return pixelSize_; }

    friend bool operator==(const ImageFile&, const ImageFile&) = default;

private:
    ImageFile(std::filesystem::path path, Size pixelSize) : path_(std::move(path)), pixelSize_(pixelSize) {}
    std::filesystem::path path_;
    Size pixelSize_;
};

}  // namespace ui
