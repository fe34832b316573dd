#include "platform/ui/image_decoding.hpp"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <sys/stat.h>

#include <cstdint>
#include <deque>
#include <string>

namespace ui::detail {

_cairo_surface* decodeImageAtSize(const std::filesystem::path& path, int width, int height) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_scale(path.c_str(), width, height, FALSE, &error);
    if (pixbuf == nullptr) {
        g_clear_error(&error);
        return nullptr;
    }
    const int w = gdk_pixbuf_get_width(pixbuf);
    const int h = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const int sourceStride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* source = gdk_pixbuf_read_pixels(pixbuf);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        g_object_unref(pixbuf);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* target = cairo_image_surface_get_data(surface);
    const int targetStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const guchar* in = source + static_cast<std::ptrdiff_t>(y) * sourceStride;
        auto* out = reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(y) * targetStride);
        for (int x = 0; x < w; ++x, in += channels) {
            const std::uint32_t a = hasAlpha ? in[3] : 255;
            // Cairo wants premultiplied colour; (c * a + 127) / 255 rounds.
            const auto premultiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            out[x] = a << 24 | premultiply(in[0]) << 16 | premultiply(in[1]) << 8 | premultiply(in[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    g_object_unref(pixbuf);
    return surface;
}

namespace {

struct DecodedEntry {
    std::string path;
    int width = 0;
    int height = 0;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    cairo_surface_t* surface = nullptr;
};

class DecodedImages {
public:
    static DecodedImages& forThisThread() {
        thread_local DecodedImages images;
        return images;
    }
    ~DecodedImages() { clear(); }

    cairo_surface_t* get(const std::filesystem::path& path, int width, int height) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            return nullptr;
        }
        for (const auto& e : entries_) {
            if (e.path == path.native() && e.width == width && e.height == height && e.device == info.st_dev &&
                e.inode == info.st_ino && e.size == info.st_size && e.modified.tv_sec == info.st_mtim.tv_sec &&
                e.modified.tv_nsec == info.st_mtim.tv_nsec) {
                return cairo_surface_reference(e.surface);
            }
        }
        cairo_surface_t* surface = decodeImageAtSize(path, width, height);
        if (surface == nullptr) {
            return nullptr;
        }
        if (entries_.size() >= maxEntries) {
            cairo_surface_destroy(entries_.front().surface);
            entries_.pop_front();
        }
        entries_.push_back(DecodedEntry{path.native(), width, height, info.st_dev, info.st_ino, info.st_size,
                                        info.st_mtim, cairo_surface_reference(surface)});
        return surface;
    }

    void clear() {
        for (auto& e : entries_) {
            cairo_surface_destroy(e.surface);
        }
        entries_.clear();
    }

private:
    // A card shows a cover and a logo or two; a few decoded covers of that size are well under 1 MB each.
    static constexpr std::size_t maxEntries = 4;
    std::deque<DecodedEntry> entries_;
};

}  // namespace

_cairo_surface* decodedImage(const std::filesystem::path& path, int width, int height) {
    return DecodedImages::forThisThread().get(path, width, height);
}

void clearDecodedImages() { DecodedImages::forThisThread().clear(); }

}  // namespace ui::detail
