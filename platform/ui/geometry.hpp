#pragma once
// Stands for the declarative view framework's geometry: sizes and points in points (not pixels), the
// size a parent proposes to a child, edge sets and insets, unit points and alignments. Leading is left
// and trailing is right: this stand-in lays out left to right only.

#include <cstdint>
#include <limits>
#include <optional>

namespace ui {

// The unbounded length of `.frame(maxWidth: .infinity)`.
inline constexpr double infinity = std::numeric_limits<double>::infinity();

enum class Axis { horizontal, vertical };

struct Size {
    double width = 0;
    double height = 0;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Point {
    double x = 0;
    double y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    Point origin;
    Size size;
    constexpr double minX() const { return origin.x; }
    constexpr double minY() const { return origin.y; }
    constexpr double maxX() const { return origin.x + size.width; }
    constexpr double maxY() const { return origin.y + size.height; }
    constexpr double width() const { return size.width; }
    constexpr double height() const { return size.height; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// What a parent offers a child. An absent dimension asks for the child's ideal size in it; infinity
// asks for as much as the child wants.
struct ProposedSize {
    std::optional<double> width = {};
    std::optional<double> height = {};
    friend bool operator==(const ProposedSize&, const ProposedSize&) = default;
};

// A set of edges (the framework's Edge.Set): `Edge::top`, `Edge::horizontal`, `Edge::leading | Edge::top`.
enum class Edge : std::uint8_t {
    top = 1,
    leading = 2,
    bottom = 4,
    trailing = 8,
    horizontal = leading | trailing,
    vertical = top | bottom,
    all = top | leading | bottom | trailing,
};
constexpr Edge operator|(Edge a, Edge b) {
    return static_cast<Edge>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool contains(Edge set, Edge edge) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(edge)) == static_cast<std::uint8_t>(edge);
}

struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
    friend constexpr bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// A point in a view's own unit square: (0, 0) is its top-leading corner, (1, 1) its bottom-trailing one.
struct UnitPoint {
    double x = 0;
    double y = 0;
    static const UnitPoint top;
    static const UnitPoint bottom;
    static const UnitPoint leading;
    static const UnitPoint trailing;
    static const UnitPoint center;
    friend constexpr bool operator==(const UnitPoint&, const UnitPoint&) = default;
};
inline constexpr UnitPoint UnitPoint::top{0.5, 0};
inline constexpr UnitPoint UnitPoint::bottom{0.5, 1};
inline constexpr UnitPoint UnitPoint::leading{0, 0.5};
inline constexpr UnitPoint UnitPoint::trailing{1, 0.5};
inline constexpr UnitPoint UnitPoint::center{0.5, 0.5};

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };

// Where a frame puts its content: `Alignment::leading` is leading and vertically centred.
struct Alignment {
    HorizontalAlignment horizontal = HorizontalAlignment::center;
    VerticalAlignment vertical = VerticalAlignment::center;
    static const Alignment center;
    static const Alignment leading;
    static const Alignment trailing;
    static const Alignment top;
    static const Alignment bottom;
    static const Alignment topLeading;
    static const Alignment topTrailing;
    static const Alignment bottomLeading;
    static const Alignment bottomTrailing;
    friend constexpr bool operator==(const Alignment&, const Alignment&) = default;
};
inline constexpr Alignment Alignment::center{HorizontalAlignment::center, VerticalAlignment::center};
inline constexpr Alignment Alignment::leading{HorizontalAlignment::leading, VerticalAlignment::center};
inline constexpr Alignment Alignment::trailing{HorizontalAlignment::trailing, VerticalAlignment::center};
inline constexpr Alignment Alignment::top{HorizontalAlignment::center, VerticalAlignment::top};
inline constexpr Alignment Alignment::bottom{HorizontalAlignment::center, VerticalAlignment::bottom};
inline constexpr Alignment Alignment::topLeading{HorizontalAlignment::leading, VerticalAlignment::top};
inline constexpr Alignment Alignment::topTrailing{HorizontalAlignment::trailing, VerticalAlignment::top};
inline constexpr Alignment Alignment::bottomLeading{HorizontalAlignment::leading, VerticalAlignment::bottom};
inline constexpr Alignment Alignment::bottomTrailing{HorizontalAlignment::trailing, VerticalAlignment::bottom};

}  // namespace ui
