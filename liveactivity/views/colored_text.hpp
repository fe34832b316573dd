#pragma once
// Coloured text: a text run with its own foreground colour, for building one text out of pieces of
// several colours (the rewards sentence).

#include <string>

#include "platform/ui/color/color.hpp"
#include "platform/ui/view.hpp"

namespace tarn {

// The text, shown verbatim, with `color` as its foreground colour; nothing else about it changes.
// The run keeps its colour inside the localizable format it is an argument of, whatever colour the
// surrounding text gets.
ui::TextArgument coloredText(std::string text, ui::Color color);

}  // namespace tarn
