#pragma once
// Text shaping for layout and drawing, on pango: the one place that turns a text, its runs' colours
// and the environment's font settings into a pango layout, so that what is measured is what is drawn.
// Internal to the framework.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/node.hpp"

struct _cairo;

namespace ui::detail {

// The pieces of a text as drawn: the localized or formatted string, split where the colour changes.
std::vector<TextArgument> resolveTextRuns(const TextNode& text, foundation::Date now);

// The size of the text wrapped to `width` (absent or infinite: no wrapping), in points.
Size measureText(const std::vector<TextArgument>& runs, const Environment& env, std::optional<double> width);

// Forgets the sizes measured on this thread (they are kept across layouts, by text and settings).
void clearTextMeasurements();

// Draws the text into `frame` (user space in points) as it was measured with `width`.
void drawText(_cairo* cr, const std::vector<TextArgument>& runs, const Environment& env,
              std::optional<double> width, const Rect& frame);

// The family used for the system font: "Inter" when fontconfig has it, else the generic sans-serif.
const std::string& systemFontFamily();

}  // namespace ui::detail
