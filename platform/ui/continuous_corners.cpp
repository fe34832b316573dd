#include "platform/ui/continuous_corners.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace ui::detail {
namespace {

// The continuous corner for radius 1, in corner-local coordinates (distance from the corner along
// the side it leaves, distance along the side it reaches): where it starts, then three cubic
// segments (two control points and an end each).
constexpr double startExtent = 1.52866483;
constexpr double segments[3][6] = {
    {1.08849323, 0.0, 0.86840689, 0.0, 0.63149399, 0.07491100},
    {0.37282392, 0.16906012, 0.16906013, 0.37282401, 0.07491176, 0.63149399},
    {0.0, 0.86840701, 0.0, 1.08849323, 0.0, 1.52866483},
};

// One corner of the outline. `corner` is the rectangle's corner point; `along` points from it back
// along the side the path arrives on, `across` along the side it leaves on. `ra` and `rc` are the radii
// in those two directions; `limitA` and `limitC` how far the curve may reach along each side.
void addContinuousCorner(cairo_t* cr, Point corner, Point along, Point across, double ra, double rc,
                         double limitA, double limitC) {
    // Where the full curve would reach further than half a side, it is compressed along that side.
    const double scaleA = std::min(1.0, limitA / (startExtent * ra));
    const double scaleC = std::min(1.0, limitC / (startExtent * rc));
    const auto at = [&](double a, double c) {
        return Point{corner.x + along.x * a * ra * scaleA + across.x * c * rc * scaleC,
                     corner.y + along.y * a * ra * scaleA + across.y * c * rc * scaleC};
    };
    const Point start = at(startExtent, 0);
    cairo_line_to(cr, start.x, start.y);
    for (const auto& s : segments) {
        const Point c1 = at(s[0], s[1]);
        const Point c2 = at(s[2], s[3]);
        const Point end = at(s[4], s[5]);
        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
    }
}

}  // namespace

Size limitedCornerSize(Size cornerSize, Size rectSize) {
    const double half = std::min(rectSize.width, rectSize.height) / 2;
    return Size{std::clamp(cornerSize.width, 0.0, std::max(0.0, half)),
                std::clamp(cornerSize.height, 0.0, std::max(0.0, half))};
}

void addRoundedRectangle(cairo_t* cr, const Rect& rect, const RoundedRectangle& shape) {
    const Size r = limitedCornerSize(shape.cornerSize, rect.size);
    if (r.width <= 0 || r.height <= 0) {
        cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
        return;
    }
    const double x0 = rect.minX();
    const double y0 = rect.minY();
    const double x1 = rect.maxX();
    const double y1 = rect.maxY();
    cairo_new_sub_path(cr);
    if (shape.style == RoundedCornerStyle::circular) {
        // Quarter ellipses of the two radii, clockwise from the top-right corner.
        const struct {
            double cx, cy, start;
        } corners[] = {{x1 - r.width, y0 + r.height, -M_PI / 2},
                       {x1 - r.width, y1 - r.height, 0},
                       {x0 + r.width, y1 - r.height, M_PI / 2},
                       {x0 + r.width, y0 + r.height, M_PI}};
        for (const auto& c : corners) {
            cairo_save(cr);
            cairo_translate(cr, c.cx, c.cy);
            cairo_scale(cr, r.width, r.height);
            cairo_arc(cr, 0, 0, 1, c.start, c.start + M_PI / 2);
            cairo_restore(cr);
        }
        cairo_close_path(cr);
        return;
    }
    const double halfW = rect.width() / 2;
    const double halfH = rect.height() / 2;
    cairo_move_to(cr, x0 + std::min(startExtent * r.width, halfW), y0);
    // Clockwise: top-right, bottom-right, bottom-left, top-left.
    addContinuousCorner(cr, {x1, y0}, {-1, 0}, {0, 1}, r.width, r.height, halfW, halfH);
    addContinuousCorner(cr, {x1, y1}, {0, -1}, {-1, 0}, r.height, r.width, halfH, halfW);
    addContinuousCorner(cr, {x0, y1}, {1, 0}, {0, -1}, r.width, r.height, halfW, halfH);
    addContinuousCorner(cr, {x0, y0}, {0, 1}, {1, 0}, r.height, r.width, halfH, halfW);
    cairo_close_path(cr);
}

}  // namespace ui::detail
