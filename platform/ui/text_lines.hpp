#pragma once
// Cutting a text to the lines it shows, on its runs' characters alone: the text engine measures where
// its lines start, and draws what this leaves. Internal to the framework.

#include <cstddef>
#include <vector>

#include "platform/ui/view.hpp"

namespace ui::detail {

// The runs of a text cut after the line that starts at `lastLineStart` (a byte index into their joined
// text): the lines before it as they are, then that line's text up to the next line break, ending in
// "…" (blanks before it dropped). The paragraph breaks before the line become line separators, so
// that the cut text is one paragraph: pango counts a line limit per paragraph, and a limit of the
// number of lines kept then ellipsizes that last line where it is too long for its width.
std::vector<TextArgument> cutAtLastLine(const std::vector<TextArgument>& runs, std::size_t lastLineStart);

}  // namespace ui::detail
