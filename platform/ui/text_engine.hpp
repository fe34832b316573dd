#pragma once
// Text shaping for layout and drawing, on pango: the one place that turns a text, its runs' colours
// and the environment's font settings into a pango layout, so that what is measured is what is drawn.
// Inter has no CJK or emoji glyphs: fontconfig's fallback takes them from Noto Sans CJK and Noto Color
// Emoji (fonts-noto-cjk, fonts-noto-color-emoji). Internal to the framework.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/node.hpp"

struct _cairo;

namespace ui::detail {

// The pieces of a text as drawn: the localized or formatted string, split where the colour changes.
std::vector<TextArgument> resolveTextRuns(const TextNode& text, foundation::Date now);

// What a text shows in the bounds it is offered.
struct TextFit {
    Size size;               // of the lines shown, in points
    int lines = 0;           // how many lines are shown
    bool truncated = false;  // text was left out: the last line shown ends in "…"
    int unknownGlyphs = 0;   // characters that no installed font has, drawn as boxes
};

// The text wrapped at the bounds' width, showing the lines that end within their height and within
// the environment's line limit, but at least its first line. An absent or infinite dimension does not
// bound it. Fits are kept per thread, by text and settings.
TextFit fitText(const std::vector<TextArgument>& runs, const Environment& env, ProposedSize bounds);

// How exactly a text that does not fit is measured: `exact` shapes the lines it shows, `estimate`
// takes the size of those lines as they wrap in the whole text, not shaping the ellipsized last line
// (for a stack learning how flexible its children are).
enum class TextPrecision { exact, estimate };

// The size of fitText, or its estimate.
Size measureText(const std::vector<TextArgument>& runs, const Environment& env, ProposedSize bounds,
                 TextPrecision precision = TextPrecision::exact);

// Forgets the fits measured on this thread.
void clearTextMeasurements();

// Draws the text into `frame` (user space in points) as it was fitted to `bounds`.
void drawText(_cairo* cr, const std::vector<TextArgument>& runs, const Environment& env, ProposedSize bounds,
              const Rect& frame);

// The family used for the system font: "Inter" when fontconfig has it, else the generic sans-serif.
const std::string& systemFontFamily();

}  // namespace ui::detail
