/*
 * Wraps text and its colour into one run for a localizable format.
 */
#include "liveactivity/views/colored_text.hpp"

#include <utility>

namespace tarn {

ui::TextArgument coloredText(std::string text, ui::Color color) {
    return ui::TextArgument{.text = std::move(text), .foregroundColor = color};
}

}  // namespace tarn
