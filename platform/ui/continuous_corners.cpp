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

// The same three segments drawing a quarter circle of radius 1 (30 degrees each), so that the two
// curves can be blended point by point.
struct CornerCurve {
    double points[3][6];
};

CornerCurve circularCurve() {
    CornerCurve curve{};
    const double step = M_PI / 6;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    // Point and tangent at angle t: from (1, 0) at t = 0 to (0, 1) at t = 90 degrees, centre (1, 1).
    const auto point = [](double t) { return Point{1 - std::sin(t), 1 - std::cos(t)}; };
    const auto tangent = [](double t) { return Point{-std::cos(t), std::sin(t)}; };
    for (int i = 0; i < 3; ++i) {
        const double t0 = step * i;
        const double t1 = step * (i + 1);
        const Point p0 = point(t0), p1 = point(t1), d0 = tangent(t0), d1 = tangent(t1);
        const double values[6] = {p0.x + k * d0.x, p0.y + k * d0.y, p1.x - k * d1.x, p1.y - k * d1.y, p1.x, p1.y};
        std::copy(std::begin(values), std::end(values), curve.points[i]);
    }
    return curve;
}

// One corner of the outline. `corner` is the rectangle's corner point; `along` points from it back
// along the side the path arrives on, `across` along the side it leaves on; `ra` and `rc` are the radii
// in those two directions. `roundness` blends the continuous curve (0) into a quarter circle (1): a
// continuous corner whose 1.53 radii do not fit in half the side turns circular, as the platform's
// does, so that a radius of half the height gives a capsule.
void addCorner(cairo_t* cr, Point corner, Point along, Point across, double ra, double rc, double roundness) {
    static const CornerCurve circle = circularCurve();
    const auto at = [&](double a, double c) {
        return Point{corner.x + along.x * a * ra + across.x * c * rc, corner.y + along.y * a * ra + across.y * c * rc};
    };
    const auto blend = [&](double continuous, double circular) {
        return continuous + (circular - continuous) * roundness;
    };
    const Point start = at(blend(startExtent, 1), 0);
    cairo_line_to(cr, start.x, start.y);
    for (int i = 0; i < 3; ++i) {
        const double* s = segments[i];
        const double* o = circle.points[i];
        const Point c1 = at(blend(s[0], o[0]), blend(s[1], o[1]));
        const Point c2 = at(blend(s[2], o[2]), blend(s[3], o[3]));
        const Point end = at(blend(s[4], o[4]), blend(s[5], o[5]));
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
    // How far the continuous curve may reach along each side decides how circular it turns.
    const double room = std::min(rect.width() / 2 / r.width, rect.height() / 2 / r.height);
    const double roundness = std::clamp((startExtent - room) / (startExtent - 1), 0.0, 1.0);
    const double extent = startExtent + (1 - startExtent) * roundness;
    cairo_move_to(cr, x0 + extent * r.width, y0);
    // Clockwise: top-right, bottom-right, bottom-left, top-left.
    addCorner(cr, {x1, y0}, {-1, 0}, {0, 1}, r.width, r.height, roundness);
    addCorner(cr, {x1, y1}, {0, -1}, {-1, 0}, r.height, r.width, roundness);
    addCorner(cr, {x0, y1}, {1, 0}, {0, -1}, r.width, r.height, roundness);
    addCorner(cr, {x0, y0}, {0, 1}, {1, 0}, r.height, r.width, roundness);
    cairo_close_path(cr);
}

}  // namespace ui::detail
