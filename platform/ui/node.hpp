#pragma once
// The nodes of the view tree, seen only by the framework's own layout, outline and rendering code.
// A node is immutable once built; modifiers make a new node that holds the old one as its child.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/view.hpp"

namespace ui::detail {

struct EmptyNode {};

struct TextNode {
    enum class Source { verbatim, localizedKey, localizedFormat, timer };
    Source source = Source::verbatim;
    std::string string = {};  // the text, the key or the format
    std::vector<TextArgument> arguments = {};
    TimerInterval interval{foundation::Date(0), foundation::Date(0)};
    TimerOptions timer = {};
};

struct ImageNode {
    std::optional<ImageFile> file = {};  // absent: a bundle asset, looked up when laid out
    std::string assetName = {};
    bool resizable = false;
    EdgeInsets capInsets = {};
};

struct LinkNode {
    std::string destination = {};
};

struct StackNode {
    Axis axis = Axis::horizontal;
    HorizontalAlignment horizontalAlignment = HorizontalAlignment::center;  // of a vertical stack
    VerticalAlignment verticalAlignment = VerticalAlignment::center;        // of a horizontal stack
    std::optional<double> spacing = {};
};

struct SpacerNode {
    std::optional<double> minLength = {};
};

struct PaddingNode {
    EdgeInsets insets = {};
};

struct FixedFrameNode {
    FixedFrame frame = {};
};

struct FlexibleFrameNode {
    FlexibleFrame frame = {};
};

struct AspectRatioNode {
    std::optional<double> ratio = {};
    ContentMode mode = ContentMode::fit;
};

struct BackgroundNode {
    ShapeStyle style = {};
    Edge ignoresSafeAreaEdges = Edge::all;
};

struct ClipNode {
    RoundedRectangle shape = {};
    FillStyle fill = {};
};

// One environment setting; the unset members leave the inherited value.
struct EnvironmentNode {
    std::optional<Font> font = {};
    std::optional<Color> foregroundColor = {};
    bool monospacedDigit = false;
    std::optional<TextAlignment> multilineTextAlignment = {};
    bool setsLineLimit = false;
    std::optional<int> lineLimit = {};
};

using Payload = std::variant<EmptyNode, TextNode, ImageNode, LinkNode, StackNode, SpacerNode, PaddingNode,
                             FixedFrameNode, FlexibleFrameNode, AspectRatioNode, BackgroundNode, ClipNode,
                             EnvironmentNode>;

struct Node {
    Payload payload;
    std::vector<std::shared_ptr<const Node>> children = {};  // modifiers and links have exactly one
};

// The environment values as they reach a node.
struct Environment {
    Font font = Font::system(17);
    Color foregroundColor = Color::black();
    bool monospacedDigit = false;
    TextAlignment multilineTextAlignment = TextAlignment::leading;
    std::optional<int> lineLimit = {};
    friend bool operator==(const Environment&, const Environment&) = default;
};

Environment applying(const Environment& inherited, const EnvironmentNode& setting);

// The one-line description of a node in outlines (no children).
std::string describe(const Node& node);

bool isEmpty(const Node& node);

}  // namespace ui::detail
