#pragma once
// Decodes an image file straight to the pixel size it is drawn at, as a cairo surface. Internal.

#include <filesystem>

struct _cairo_surface;

namespace ui::detail {

// The image scaled (not cropped) to `width` × `height` pixels, premultiplied ARGB32; nothing (null)
// when the file cannot be decoded. gdk-pixbuf's JPEG loader decodes at a reduced scale when asked for
// a small size, so a big photo never exists whole in memory. The caller destroys the surface.
_cairo_surface* decodeImageAtSize(const std::filesystem::path& path, int width, int height);

}  // namespace ui::detail
