// The other raster formats the platform reads, through gdk-pixbuf's loaders. These decode the whole
// image, so only an image whose decoded size fits the budget is decoded at all.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/image_decoders.hpp"

namespace ui::detail {
namespace {

// gdk-pixbuf's names of the raster formats the platform's image decoding reads besides PNG and JPEG.
// Vector formats (SVG) and text formats (XPM, XBM) are left out, as are the formats the platform does
// not read.
constexpr std::array<std::string_view, 5> kRasterFormats = {"gif", "bmp", "tiff", "webp", "heif"};

// gdk-pixbuf's name of the format, when it is one of those.
std::optional<std::string> acceptedFormat(GdkPixbufFormat* format) {
    if (format == nullptr || gdk_pixbuf_format_is_scalable(format)) {
        return std::nullopt;
    }
    gchar* name = gdk_pixbuf_format_get_name(format);
    std::optional<std::string> accepted;
    if (name != nullptr &&
        std::find(kRasterFormats.begin(), kRasterFormats.end(), std::string_view(name)) != kRasterFormats.end()) {
        accepted = name;
    }
    g_free(name);
    return accepted;
}

ImageOrientation orientationOf(GdkPixbuf* pixbuf) {
    // The loaders that read an orientation (TIFF's tag, EXIF) leave it as this option.
    const gchar* option = gdk_pixbuf_get_option(pixbuf, "orientation");
    const int value = option != nullptr ? std::atoi(option) : 1;
    return value >= 1 && value <= 8 ? static_cast<ImageOrientation>(value) : ImageOrientation::up;
}

// Which rows the loader has filled in. Some loaders (BMP's) end a cut-short file without an error and
// leave the rows they never read blank: only an image whose every row was filled is whole.
struct Progress {
    std::vector<bool> rows;
    int filled = 0;
};

void onAreaUpdated(GdkPixbufLoader*, gint, gint y, gint, gint height, gpointer data) {
    auto& progress = *static_cast<Progress*>(data);
    const int end = std::min<int>(y + height, static_cast<int>(progress.rows.size()));
    for (int row = std::max(0, y); row < end; ++row) {
        if (!progress.rows[static_cast<std::size_t>(row)]) {
            progress.rows[static_cast<std::size_t>(row)] = true;
            ++progress.filled;
        }
    }
}

// The whole image in the file, or null.
GdkPixbuf* loadWhole(int fd, const std::string& format, int height) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(format.c_str(), nullptr);
    if (loader == nullptr) {
        return nullptr;
    }
    Progress progress;
    progress.rows.assign(static_cast<std::size_t>(height), false);
    g_signal_connect(loader, "area-updated", G_CALLBACK(onAreaUpdated), &progress);
    std::vector<guchar> buffer(64 * 1024);
    bool fed = true;
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), at);
        if (got < 0) {
            fed = false;
            break;
        }
        if (got == 0) {
            break;
        }
        at += got;
        if (!gdk_pixbuf_loader_write(loader, buffer.data(), static_cast<gsize>(got), nullptr)) {
            fed = false;
            break;
        }
    }
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr) != FALSE;
    GdkPixbuf* pixbuf = fed && closed && progress.filled == height ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf != nullptr) {
        g_object_ref(pixbuf);
    }
    g_object_unref(loader);
    return pixbuf;
}

}  // namespace

bool decodeOtherRaster(int fd, RowSink& sink) {
    // The header alone first: the format, and the size the whole image would take. gdk-pixbuf reads
    // it by name: this name stands for the file already opened, whatever happens to its path.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    int width = 0;
    int height = 0;
    const auto format = acceptedFormat(gdk_pixbuf_get_file_info(path.c_str(), &width, &height));
    if (!format || width <= 0 || height <= 0 || width > kLargestImageSide || height > kLargestImageSide ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 > kWholeImageBudgetBytes) {
        return false;
    }
    GdkPixbuf* pixbuf = loadWhole(fd, *format, height);
    if (pixbuf == nullptr) {
        return false;
    }
    const int w = gdk_pixbuf_get_width(pixbuf);
    const int h = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || (channels != 3 && channels != 4) || w != width || h != height) {
        g_object_unref(pixbuf);
        return false;
    }
    sink.wantedSize({{w, h}, orientationOf(pixbuf)});
    sink.begin({w, h});
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 4);
    for (int y = 0; y < h; ++y) {
        const guchar* in = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < w; ++x, in += channels) {
            std::copy(in, in + 3, row.begin() + x * 4);
            row[static_cast<std::size_t>(x) * 4 + 3] = channels == 4 ? in[3] : 255;
        }
        sink.row(row.data());
    }
    g_object_unref(pixbuf);
    return true;
}

}  // namespace ui::detail
