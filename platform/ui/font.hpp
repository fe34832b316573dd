#pragma once
// Stands for the declarative view framework's Font and TextAlignment: the system font of a size, weight
// and design. Here the system font is Inter (fonts-inter), the monospaced design is the system's
// monospace face; text styles (.body, .headline) are not offered, the views give every size.

namespace ui {

struct Font {
    enum class Weight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };
    // `standard` is the platform's `.default` design.
    enum class Design { standard, serif, rounded, monospaced };

    double size = 17;
    Weight weight = Weight::regular;
    Design design = Design::standard;

    // Font.system(size:weight:design:)
    static constexpr Font system(double size, Weight weight = Weight::regular, Design design = Design::standard) {
        return Font{size, weight, design};
    }

    friend constexpr bool operator==(const Font&, const Font&) = default;
};

// How the lines of a multi-line text line up with each other.
enum class TextAlignment { leading, center, trailing };

}  // namespace ui
