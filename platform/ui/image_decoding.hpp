#pragma once
// Decoding image files: checking that a file decodes whole, and decoding it straight to the pixel size
// it is drawn at, upright, as a cairo surface. Internal.
//
// PNG and JPEG stream their rows into the scaled image, so a cover of any size costs only its drawn
// size in memory; the other raster formats (GIF, BMP, TIFF; WebP and HEIC where gdk-pixbuf has a
// loader) decode whole and are refused when that would take more than a few megabytes. Vector and
// text formats (SVG, XPM) are no images here. The stored (EXIF) orientation is applied.

#include <filesystem>
#include <optional>

#include "platform/ui/geometry.hpp"

struct _cairo_surface;

namespace ui::detail {

// The upright size in pixels of the image in `path` when the whole file decodes (every row of its
// data present and intact); nothing otherwise. The file is decoded once for this (its pixels are not
// kept); the verdict is kept in a small per-thread cache while the file keeps its identity, size and
// modification time.
std::optional<Size> decodableImageSize(const std::filesystem::path& path);

// The image scaled (not cropped) to `width` × `height` pixels upright, premultiplied ARGB32; nothing
// (null) when the file cannot be decoded whole. The caller destroys the surface.
_cairo_surface* decodeImageAtSize(const std::filesystem::path& path, int width, int height);

// The same, from a small per-thread cache of the last images drawn: a view tree is drawn again and
// again with the same cover. An entry is used only while the file keeps its identity, size and
// modification time, so a replaced file is decoded anew. The caller releases its reference with
// cairo_surface_destroy.
_cairo_surface* decodedImage(const std::filesystem::path& path, int width, int height);

// Empties this thread's caches (decoded images and verdicts).
void clearDecodedImages();

}  // namespace ui::detail
