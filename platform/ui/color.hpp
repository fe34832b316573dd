#pragma once
// Stands for the declarative view framework's Color: an sRGB colour with components from 0 to 1 and an
// opacity. Only what the views need of it.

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

    // Color.opacity(_:): the same colour with its opacity multiplied by the amount.
    constexpr Color withOpacity(double amount) const { return Color{red, green, blue, opacity * amount}; }

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace ui
