/*
 * Turns a PNG file into a ui::PixelBuffer by drawing it through cairo, and measures how two such
 * buffers differ pixel by pixel. readPNG copies cairo's premultiplied 32-bit rows one by one, and
 * compare counts pixels whose largest channel difference exceeds a tolerance.
 */
#include "tests/support/pictures.hpp"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tarn::testing {

std::optional<ui::PixelBuffer> readPNG(const std::filesystem::path& file) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
    // cairo answers a failed read with an error surface rather than null, so the status is checked
    // and that surface still destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    // Both are cairo's premultiplied 32-bit pixels; an image without alpha reads as opaque.
    cairo_surface_t* argb = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, surface, 0, 0);
    // SOURCE copies the pixels instead of blending them over the new surface, converting formats
    // such as RGB24 into ARGB32.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Flushed so that the surface's data holds the painted pixels before it is read directly.
    cairo_surface_flush(argb);
    ui::PixelBuffer pixels(cairo_image_surface_get_width(argb), cairo_image_surface_get_height(argb));
    const int stride = cairo_image_surface_get_stride(argb);
    for (int y = 0; y < pixels.height(); ++y) {
        // Copied row by row because cairo's stride and the buffer's stride can differ; only width
        // × 4 bytes of each row are pixels.
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * pixels.stride(),
                    cairo_image_surface_get_data(argb) + static_cast<std::size_t>(y) * stride,
                    static_cast<std::size_t>(pixels.width()) * 4);
    }
    cairo_surface_destroy(argb);
    cairo_surface_destroy(surface);
    return pixels;
}

PictureDifference compare(const ui::PixelBuffer& actual, const ui::PixelBuffer& expected,
                          int channelTolerance) {
    if (actual.width() != expected.width() || actual.height() != expected.height()) {
        // Differently sized pictures give the defaults: not the same size, and a share of 1.
        return {};
    }
    long differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const ui::Pixel a = actual.pixel(x, y);
            const ui::Pixel e = expected.pixel(x, y);
            const int most = std::max({std::abs(a.red - e.red), std::abs(a.green - e.green),
                                       std::abs(a.blue - e.blue), std::abs(a.alpha - e.alpha)});
            // A pixel counts once, by its largest channel difference: (10, 20, 30, 255) against
            // (12, 20, 27, 255) differs by 3, which counts with a tolerance of 2 but not of 3.
            differing += most > channelTolerance;
        }
    }
    const long all = static_cast<long>(actual.width()) * actual.height();
    // An empty picture gives a share of 0 rather than dividing by zero.
    return PictureDifference{true, all == 0 ? 0 : static_cast<double>(differing) / static_cast<double>(all)};
}

}  // namespace tarn::testing
