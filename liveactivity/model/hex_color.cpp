/*
 * Turns a hex colour text into an opaque sRGB colour, falling back to black.
 */
#include "liveactivity/model/hex_color.hpp"

#include <cstdint>
#include <string>

#include "platform/foundation/core/character_set.hpp"
#include "platform/foundation/core/scanner.hpp"

namespace tarn {

ui::Color colorFromHex(std::string_view hex) {
    std::string text(foundation::trimmingWhitespaceAndNewlines(hex));
    // Every '#' is removed, not just a leading one, so "#22#B870" scans as 22B870.
    std::erase(text, '#');

    std::uint64_t value = 0;
    foundation::Scanner scanner(text);
    if (!scanner.scanHexLongLong(value)) {
        return ui::Color::sRGB(0, 0, 0, 1);
    }
    // Only the low 24 bits are used. For 0x22B870, red is 34/255 ≈ 0.133, green 184/255 ≈ 0.722
    // and blue 112/255 ≈ 0.439. Higher digits, such as FF in FF22B870, are dropped.
    const auto component = [&](int shift) { return static_cast<double>((value >> shift) & 0xFF) / 255.0; };
    return ui::Color::sRGB(component(16), component(8), component(0), 1);
}

}  // namespace tarn
