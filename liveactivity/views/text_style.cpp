/*
 * Gives texts the shared look: a system font of a given size and weight, then a colour.
 */
#include "liveactivity/views/text_style.hpp"

#include <utility>

namespace tarn {

ui::View styled(ui::View text, double fontSize, ui::Font::Weight weight, ui::Color color) {
    return text.font(ui::Font::system(fontSize, weight)).foregroundColor(color);
}

// The verbatim form wraps its text and reuses styled, so both stay identical.
ui::View styledText(std::string_view verbatim, double fontSize, ui::Font::Weight weight, ui::Color color) {
    return styled(ui::Text(verbatim), fontSize, weight, color);
}

}  // namespace tarn
