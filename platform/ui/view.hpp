#pragma once
// Stands for the platform's declarative view framework (its View, Text, Image, stacks and modifiers).
// A view here is an immutable, type-erased value: a tree of primitives and modifiers built by value,
// laid out by proposal (layout.hpp) and rendered with cairo and pango (render.hpp). It offers only
// what Tarn's views use; there is no state, no animation, no environment objects, no gestures (a
// link is drawn as its label and its destination is kept for the caller), no safe area and no
// right-to-left layout.
//
// Writing a view reads like the platform's, with builders for primitives and chained modifiers:
//
//     struct CoverView {
//         std::string title;
//         ui::View body() const {
//             using namespace ui;
//             return HStack(VerticalAlignment::top, std::nullopt, {
//                        Image("quorvia_logo").resizable().aspectRatio(std::nullopt, ContentMode::fill)
//                            .frame({.width = 51, .height = 81})
//                            .clipShape(RoundedRectangle{.cornerSize = {12, 12}}),
//                        Text(title).font(Font::system(15, Font::Weight::semibold))
//                            .foregroundColor(Color::white()),
//                        Spacer(),
//                    })
//                 .padding(Edge::horizontal, 11)
//                 .frame({.maxWidth = infinity, .minHeight = 100, .alignment = Alignment::leading});
//         }
//     };
//
// Any value with a `body()` that gives something convertible to View is itself a View (its body is
// evaluated once, when it is converted), so such structs nest as children of stacks. Optional content
// is a `std::optional<View>` (absent: nothing, taking no space) or `If(condition, [&] { ... })`; two
// branches are `IfElse(condition, [&] { ... }, [&] { ... })` or a plain `?:` over Views.

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/foundation/core/date.hpp"
#include "platform/foundation/network/url.hpp"
#include "platform/ui/color/color.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/geometry.hpp"
#include "platform/ui/image_file.hpp"

namespace ui {

// The framework's default spacing between adjacent children of a stack.
inline constexpr double defaultStackSpacing = 8;
// The framework's default minimum length of a spacer.
inline constexpr double defaultSpacerMinLength = 8;

namespace detail {
struct Node;
}

class View;

// Anything with `body()` giving a view: the user-defined views.
template <typename T>
concept ViewDescription = requires(const T& value) {
    { value.body() } -> std::convertible_to<View>;
};

// ---- Values the modifiers take ----

enum class ContentMode { fit, fill };
enum class ResizingMode { stretch };

// `.frame(width:height:alignment:)`: an absent dimension keeps the content's size in it.
struct FixedFrame {
    std::optional<double> width = {};
    std::optional<double> height = {};
    Alignment alignment = Alignment::center;
};

// `.frame(minWidth:idealWidth:maxWidth:minHeight:idealHeight:maxHeight:alignment:)`; `infinity` allowed
// for the maxima. Fields in the platform's order, so designated initialisers read the same.
struct FlexibleFrame {
    std::optional<double> minWidth = {};
    std::optional<double> idealWidth = {};
    std::optional<double> maxWidth = {};
    std::optional<double> minHeight = {};
    std::optional<double> idealHeight = {};
    std::optional<double> maxHeight = {};
    Alignment alignment = Alignment::center;
};

// LinearGradient(gradient: Gradient(colors:), startPoint:endPoint:): colours evenly spaced.
struct LinearGradient {
    std::vector<Color> colors;
    UnitPoint startPoint = UnitPoint::top;
    UnitPoint endPoint = UnitPoint::bottom;
};

using ShapeStyle = std::variant<Color, LinearGradient>;

enum class RoundedCornerStyle { circular, continuous };

// RoundedRectangle(cornerSize:style:). The corners are limited to half the shorter side of the shape.
struct RoundedRectangle {
    Size cornerSize;
    RoundedCornerStyle style = RoundedCornerStyle::continuous;
};

// FillStyle(eoFill:antialiased:); the default is the non-zero rule, antialiased.
struct FillStyle {
    bool eoFill = false;
    bool antialiased = true;
};

// The key of a text looked up in the main bundle's default string table (LocalizedStringKey).
struct LocalizedStringKey {
    explicit LocalizedStringKey(std::string text) : key(std::move(text)) {}
    std::string key;
};

// One argument of a localizable format: a text shown verbatim, in its own colour when it has one.
struct TextArgument {
    std::string text;
    std::optional<Color> foregroundColor = {};
};

// The closed date interval of a live timer; an end before the start is treated as the start.
struct TimerInterval {
    foundation::Date start;
    foundation::Date end;
};

struct TimerOptions {
    std::optional<foundation::Date> pauseTime = {};
    bool countsDown = true;
    bool showsHours = true;
};

// ---- The view value ----

class View {
public:
    // The empty view: draws nothing and takes no space in a stack.
    View();
    // A user-defined view: its body, evaluated now.
    template <ViewDescription T>
    View(const T& description) : View(View(description.body())) {}  // NOLINT(google-explicit-constructor)
    // Optional content: nothing when absent.
    template <typename T>
        requires std::convertible_to<T, View>
    View(const std::optional<T>& content) : View(content ? View(*content) : View()) {}  // NOLINT

    // -- images --
    // Image.resizable(capInsets:resizingMode:): the image takes the size it is offered. No effect on
    // views that are not images.
    View resizable(EdgeInsets capInsets = {}, ResizingMode mode = ResizingMode::stretch) const;
    // .aspectRatio(_:contentMode:): no ratio means the content's own (an image's size).
    View aspectRatio(std::optional<double> ratio, ContentMode mode) const;

    // -- layout --
    View padding(Edge edges, double length) const;
    View padding(double length) const { return padding(Edge::all, length); }
    View frame(const FixedFrame& frame) const;
    View frame(const FlexibleFrame& frame) const;

    // -- drawing --
    // .background(_:ignoresSafeAreaEdges:): fills the view's frame behind it. There is no safe area
    // here, so the edges only show in the outline.
    View background(const ShapeStyle& style, Edge ignoresSafeAreaEdges = Edge::all) const;
    View clipShape(const RoundedRectangle& shape, FillStyle fill = {}) const;

    // -- text (environment values: they reach every text inside; the innermost setting wins) --
    View font(const Font& font) const;
    View foregroundColor(const Color& color) const;
    View monospacedDigit() const;
    View multilineTextAlignment(TextAlignment alignment) const;
    View lineLimit(std::optional<int> lines) const;

    // The tree as an indented outline, one node a line.
    std::string outline() const;

    const detail::Node& node() const { return *node_; }
    const std::shared_ptr<const detail::Node>& nodePointer() const { return node_; }
    explicit View(std::shared_ptr<const detail::Node> node) : node_(std::move(node)) {}

private:
    std::shared_ptr<const detail::Node> node_;
};

// The framework's type-erasing view (AnyView): every View already is one.
using AnyView = View;

// ---- Primitives ----

// Text(verbatim:): shown as it is.
View Text(std::string_view verbatim);
// Text(_: LocalizedStringKey): the key's value in the main bundle's Localizable.strings, else the key.
View Text(const LocalizedStringKey& key);
// A localizable format whose %@ (or %1$@) placeholders take text arguments that keep their colours:
// the platform's Text("\(a) \(b)") with Text arguments has the format "%@ %@".
View Text(const LocalizedStringKey& format, std::vector<TextArgument> arguments);
// Text(timerInterval:pauseTime:countsDown:showsHours:): the time left (or gone) at the moment of
// drawing, "H:MM:SS" from an hour up when hours are shown, "M:SS" below, "0:00" at zero.
View Text(TimerInterval interval, TimerOptions options = {});

// Image(uiImage:): a decoded file image, its own size until made resizable.
View Image(const ImageFile& image);
// Image(_ name:): the asset `name` of the main bundle (Assets/<name>.png); nothing is drawn and no
// space taken when there is no such asset.
View Image(std::string_view assetName);

// Link(destination:label:): drawn and laid out as its label; the destination shows in the outline
// and the layout (there is nothing to tap here).
View Link(const foundation::URL& destination, View label);
View Link(std::string destination, View label);

View HStack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
View HStack(std::vector<View> children);
View VStack(HorizontalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
View VStack(std::vector<View> children);

// Spacer(minLength:): as long as its stack lets it be along the stack's axis, at least the minimum.
View Spacer(std::optional<double> minLength = std::nullopt);

View EmptyView();

// Optional content built only when the condition holds.
template <typename Make>
View If(bool condition, Make&& make) {
    return condition ? View(std::forward<Make>(make)()) : EmptyView();
}

// Two-branch conditional content; only the chosen branch is built.
template <typename Then, typename Else>
View IfElse(bool condition, Then&& thenBranch, Else&& elseBranch) {
    return condition ? View(std::forward<Then>(thenBranch)()) : View(std::forward<Else>(elseBranch)());
}

}  // namespace ui
