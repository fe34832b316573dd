#pragma once
// Stands for the declarative view framework's Color: an sRGB colour with components from 0 to 1 and an
// opacity. Only what the views need of it: sRGB values, the opacity operation and the few system
// colours they name (in their light-appearance values; this stand-in has no dark appearance).

namespace ui {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;

    // Color(.sRGB, red:green:blue:opacity:)
    static constexpr Color sRGB(double red, double green, double blue, double opacity = 1) {
        return Color{red, green, blue, opacity};
    }

    // Color.red, the platform's standard red (systemRed: 255, 59, 48).
    static constexpr Color systemRed() { return Color{1.0, 59.0 / 255.0, 48.0 / 255.0, 1}; }
    static constexpr Color black() { return Color{0, 0, 0, 1}; }
    static constexpr Color white() { return Color{1, 1, 1, 1}; }
    static constexpr Color clear() { return Color{0, 0, 0, 0}; }

    // Color.opacity(_:): the same colour with its opacity multiplied by the amount.
    constexpr Color withOpacity(double amount) const { return Color{red, green, blue, opacity * amount}; }

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace ui
