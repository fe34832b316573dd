/*
 * Draws a laid-out tree into a premultiplied ARGB32 buffer with cairo. render either lays the view
 * out first or takes a finished tree. It then opens a cairo context over the buffer's own bytes,
 * scaled from points to pixels, and walks the tree with Drawer. Drawer carries the environment
 * down, so each text draws with the settings applied above it. Clips limit only their own subtree.
 * PixelBuffer afterwards serves pixel reads without premultiplication, and PNG output.
 */
#include "platform/ui/render.hpp"

#include <cairo.h>

#include <cmath>
#include <cstring>

#include "platform/ui/continuous_corners.hpp"
#include "platform/ui/image_decoding.hpp"
#include "platform/ui/node.hpp"
#include "platform/ui/text_engine.hpp"

namespace ui {
namespace {

using detail::Environment;

void fillStyle(cairo_t* cr, const ShapeStyle& style, const Rect& frame) {
    if (const auto* color = std::get_if<Color>(&style)) {
        cairo_set_source_rgba(cr, color->red, color->green, color->blue, color->opacity);
    } else {
        const auto& gradient = std::get<LinearGradient>(style);
        if (gradient.colors.empty()) {
            return;
        }
        // Gradient points are unit coordinates of the frame. For a frame at x 10 with width 100, a
        // startPoint.x of 0.5 lands at 60.
        cairo_pattern_t* pattern =
            cairo_pattern_create_linear(frame.minX() + gradient.startPoint.x * frame.width(),
                                        frame.minY() + gradient.startPoint.y * frame.height(),
                                        frame.minX() + gradient.endPoint.x * frame.width(),
                                        frame.minY() + gradient.endPoint.y * frame.height());
        const std::size_t n = gradient.colors.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Color& c = gradient.colors[i];
            // Colour stops are spread evenly: three colours sit at 0, 0.5 and 1, and a single
            // colour sits at 0.
            const double offset = n == 1 ? 0 : static_cast<double>(i) / static_cast<double>(n - 1);
            cairo_pattern_add_color_stop_rgba(pattern, offset, c.red, c.green, c.blue, c.opacity);
        }
        cairo_set_source(cr, pattern);
        // cairo holds its own reference to the source pattern, so it can be released here.
        cairo_pattern_destroy(pattern);
    }
    cairo_rectangle(cr, frame.minX(), frame.minY(), frame.width(), frame.height());
    cairo_fill(cr);
}

void drawImage(cairo_t* cr, const detail::ImageNode& image, const Rect& frame, double scale) {
    // A node with no file looks up its bundle asset at draw time.
    const std::optional<ImageFile> file = image.file ? image.file : ImageFile::asset(image.assetName);
    if (!file || frame.width() <= 0 || frame.height() <= 0) {
        return;
    }
    // FIXME: non-zero cap insets are drawn as a plain stretch; the views use none.
    // The image is decoded at its size in whole device pixels and put on the pixel grid: a plain copy
    // for the compositor instead of a resampling, at most half a pixel off, where a clip usually cuts.
    const int width = std::max(1, static_cast<int>(std::lround(frame.width() * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(frame.height() * scale)));
    cairo_surface_t* pixels = detail::decodedImage(file->path(), width, height);
    if (pixels == nullptr) {
        return;
    }
    double x = frame.minX();
    double y = frame.minY();
    // The origin is taken to device space and the matrix reset, so the surface is painted unscaled
    // at a whole pixel. cairo keeps the clip set by any enclosing clip node.
    cairo_user_to_device(cr, &x, &y);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, pixels, std::round(x), std::round(y));
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(pixels);
}

// Holds the context and the scale that drawImage needs to size images in device pixels.
struct Drawer {
    cairo_t* cr;
    double scale;

    void draw(const LayoutNode& laidOut, const Environment& env) {
        // The view node must still be alive: it is dereferenced here for every laid-out node.
        const detail::Node& node = *laidOut.node;
        if (const auto* text = std::get_if<detail::TextNode>(&node.payload)) {
            (void)text;
            // The runs and bounds recorded at layout are used, so the text matches the measured
            // frame.
            detail::drawText(cr, laidOut.textRuns, env, laidOut.textBounds, laidOut.frame);
        } else if (const auto* image = std::get_if<detail::ImageNode>(&node.payload)) {
            drawImage(cr, *image, laidOut.frame, scale);
        } else if (const auto* background = std::get_if<detail::BackgroundNode>(&node.payload)) {
            // The save and restore keep the fill source from reaching siblings. Children are drawn
            // afterwards, on top of the fill.
            cairo_save(cr);
            fillStyle(cr, background->style, laidOut.frame);
            cairo_restore(cr);
        } else if (const auto* clip = std::get_if<detail::ClipNode>(&node.payload)) {
            cairo_save(cr);
            // Drops any leftover path so only the rounded rectangle becomes the clip.
            cairo_new_path(cr);
            detail::addRoundedRectangle(cr, laidOut.frame, clip->shape);
            cairo_set_fill_rule(cr, clip->fill.eoFill ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_set_antialias(cr, clip->fill.antialiased ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
            cairo_clip(cr);
            // Resets antialiasing so the children draw antialiased whatever the clip used.
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
            drawChildren(laidOut, env);
            // Restoring drops the clip before siblings draw. The return keeps the children from
            // being drawn a second time.
            cairo_restore(cr);
            return;
        } else if (const auto* setting = std::get_if<detail::EnvironmentNode>(&node.payload)) {
            // The changed environment reaches only this subtree.
            drawChildren(laidOut, detail::applying(env, *setting));
            return;
        }
        // Stacks, frames, padding, spacers, links and the like draw only their children.
        drawChildren(laidOut, env);
    }

    void drawChildren(const LayoutNode& laidOut, const Environment& env) {
        for (const auto& child : laidOut.children) {
            draw(child, env);
        }
    }
};

}  // namespace

// Negative sizes become 0. cairo chooses the stride, and the zeroed bytes are transparent.
PixelBuffer::PixelBuffer(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      stride_(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, std::max(0, width))),
      bytes_(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_), 0) {}

Pixel PixelBuffer::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        // Outside the buffer, a transparent black pixel is returned.
        return {};
    }
    std::uint32_t value;
    // The pixel is read as a native-endian 32-bit word, as ARGB32 stores it, with alpha in the top
    // byte.
    std::memcpy(&value,
                bytes_.data() + static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(x) * 4, 4);
    const std::uint32_t a = value >> 24;
    const auto unpremultiply = [a](std::uint32_t c) {
        // Rounds to nearest: c 64 at alpha 128 gives (16320 + 64) / 128 = 128. The clamp to 255
        // caps colour bytes larger than alpha.
        return static_cast<std::uint8_t>(a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
    };
    return Pixel{unpremultiply(value >> 16 & 0xFF), unpremultiply(value >> 8 & 0xFF),
                 unpremultiply(value & 0xFF), static_cast<std::uint8_t>(a)};
}

foundation::Status PixelBuffer::writePNG(const std::filesystem::path& path) const {
    // An empty buffer is refused before cairo is asked to write it.
    if (width_ == 0 || height_ == 0) {
        return foundation::Error{"cannot write an empty image to " + path.string()};
    }
    // The surface borrows the buffer's bytes, and writing the PNG only reads them.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(bytes_.data()), CAIRO_FORMAT_ARGB32, width_, height_, stride_);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        return foundation::Error{"cannot write " + path.string() + ": " + cairo_status_to_string(status)};
    }
    return foundation::Done{};
}

PixelBuffer render(const View& view, Size canvas, RenderOptions options) {
    // The clock is read once, so every timer shows the same instant.
    const LayoutNode laidOut = layout(view, canvas, foundation::Date::now());
    return render(laidOut, canvas, options);
}

PixelBuffer render(const LayoutNode& laidOut, Size canvas, RenderOptions options) {
    // A zero, negative, NaN or infinite scale falls back to 1.
    const double scale = options.scale > 0 && std::isfinite(options.scale) ? options.scale : 1;
    // Rounding up covers partial pixels: a 33.5-point canvas at scale 3 gives 101 pixels.
    PixelBuffer buffer(static_cast<int>(std::ceil(canvas.width * scale)),
                       static_cast<int>(std::ceil(canvas.height * scale)));
    if (buffer.width() == 0 || buffer.height() == 0) {
        return buffer;
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        buffer.data(), CAIRO_FORMAT_ARGB32, buffer.width(), buffer.height(), buffer.stride());
    cairo_t* cr = cairo_create(surface);
    // Scaling lets all drawing below use points.
    cairo_scale(cr, scale, scale);
    Drawer{cr, scale}.draw(laidOut, Environment{});
    cairo_destroy(cr);
    // The flush completes the drawing into the bytes before the borrowing surface is released and
    // the buffer is returned.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return buffer;
}

}  // namespace ui
