#pragma once
// Stands for the platform drawing a laid-out view tree: here into a pixel buffer, with cairo and pango,
// and from there to PNG. Points become pixels at a scale factor (3 by default, like the phone's
// screens); colours are sRGB; the canvas starts transparent. Texts are drawn with Inter, images decoded
// with gdk-pixbuf at the size they are drawn, links as their labels. Nothing is animated: a live timer
// shows its text at the moment of rendering, read from foundation::Date::now().

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/foundation/core/result.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/view.hpp"

namespace ui {

struct RenderOptions {
    double scale = 3;  // pixels per point
};

// Colour components of one pixel, 0 to 255, not premultiplied.
struct Pixel {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// Rendered pixels: 32 bits each, premultiplied alpha, rows of `stride` bytes (cairo's ARGB32 layout).
class PixelBuffer {
public:
    PixelBuffer(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }

    // The pixel at (x, y), in pixels from the top-left corner.
    Pixel pixel(int x, int y) const;

    foundation::Status writePNG(const std::filesystem::path& path) const;

private:
    int width_;
    int height_;
    int stride_;
    std::vector<std::uint8_t> bytes_;
};

// Lays the view out in a canvas of `canvas` points and draws it.
PixelBuffer render(const View& view, Size canvas, RenderOptions options = {});
// Draws an already laid-out tree (laid out in a canvas of `canvas` points).
PixelBuffer render(const LayoutNode& laidOut, Size canvas, RenderOptions options = {});

}  // namespace ui
