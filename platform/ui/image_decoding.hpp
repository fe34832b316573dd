#pragma once
// Decodes an image file straight to the pixel size it is drawn at, as a cairo surface. Internal.

#include <filesystem>

struct _cairo_surface;

namespace ui::detail {

// The image scaled (not cropped) to `width` × `height` pixels, premultiplied ARGB32; nothing (null)
// when the file cannot be decoded. gdk-pixbuf's JPEG loader decodes at a reduced scale when asked for
// a small size, so a big photo never exists whole in memory. The caller destroys the surface.
_cairo_surface* decodeImageAtSize(const std::filesystem::path& path, int width, int height);

// The same, from a small per-thread cache of the last images drawn: a view tree is drawn again and
// again with the same cover. An entry is used only while the file keeps its identity, size and
// modification time, so a replaced file is decoded anew. The caller releases its reference with
// cairo_surface_destroy.
_cairo_surface* decodedImage(const std::filesystem::path& path, int width, int height);

// Empties this thread's cache.
void clearDecodedImages();

}  // namespace ui::detail
