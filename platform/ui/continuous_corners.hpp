#pragma once
// The path of a rounded rectangle for cairo, with circular or continuous corners. Internal.

#include "platform/ui/geometry.hpp"
#include "platform/ui/view.hpp"

struct _cairo;

namespace ui::detail {

// The corner radii actually used: at most half the shorter side.
Size limitedCornerSize(Size cornerSize, Size rectSize);

// Appends the closed outline of `shape` drawn in `rect` to the current path of `cr`. Continuous corners
// are the platform's smoothly blended curve: three Bézier segments per corner that start 1.53 radii
// from the corner and meet the straight side with matching curvature, where a circular corner is a
// quarter circle that starts one radius away. Where 1.53 radii do not fit in half a side, the curve
// blends into the quarter circle, so a radius of half the shorter side gives round ends.
void addRoundedRectangle(_cairo* cr, const Rect& rect, const RoundedRectangle& shape);

}  // namespace ui::detail
