#pragma once
// The one text style most blocks use: a verbatim text in the system font of a size and weight, in a
// colour. Kept in one place so that every block's texts read the same way.

#include <string_view>

#include "platform/ui/view.hpp"

namespace tarn {

// Text(verbatim:) with .font(.system(size:weight:design: .default)) and then .foregroundColor.
ui::View styledText(std::string_view verbatim, double fontSize, ui::Font::Weight weight, ui::Color color);

// The same modifiers on any text (a localized key, a timer).
ui::View styled(ui::View text, double fontSize, ui::Font::Weight weight, ui::Color color);

}  // namespace tarn
