/*
 * Draws a test PNG with cairo on a 32-bit ARGB surface, the left half one colour and the right
 * half another, and writes it to `file`. The same path is returned so a caller can pass it
 * straight on.
 */
#include "tests/support/test_images.hpp"

#include <cairo.h>

namespace tarn::testing {

std::filesystem::path writeTwoColorPNG(const std::filesystem::path& file, int width, int height,
                                       ui::Color left, ui::Color right) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, left.red, left.green, left.blue, left.opacity);
    cairo_rectangle(cr, 0, 0, width / 2.0, height);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, right.red, right.green, right.blue, right.opacity);
    // The right half starts at width / 2.0, so an odd width splits inside the middle column, which
    // each colour half covers.
    cairo_rectangle(cr, width / 2.0, 0, width / 2.0, height);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
    return file;
}

}  // namespace tarn::testing
