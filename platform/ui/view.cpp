/*
 * Builds the immutable view tree and describes it as text. Each modifier makes a new node with one
 * payload and the current view's node as its single child, so views share their subtrees through
 * shared pointers and nothing is changed after it is built. resizable is the exception: it
 * replaces an image node with an edited copy. Describer turns one payload into a one-line summary,
 * and appendOutline indents those lines by depth. isEmpty tells whether a subtree shows anything,
 * and applying gives the environment a child inherits.
 */
#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/ui/node.hpp"

namespace ui {
namespace detail {
namespace {

// Nodes are const and shared, so one subtree may hang under several parents.
std::shared_ptr<const Node> makeNode(Payload payload, std::vector<std::shared_ptr<const Node>> children = {}) {
    return std::make_shared<const Node>(Node{std::move(payload), std::move(children)});
}

// Finite values use %g with six significant digits: 0.5 gives "0.5" and 1234567 gives
// "1.23457e+06". Infinities are spelled out as words.
std::string number(double value) {
    if (std::isinf(value)) {
        return value > 0 ? "infinity" : "-infinity";
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

std::string optionalNumber(const std::optional<double>& value) { return value ? number(*value) : "nil"; }

// Wraps the text in double quotes and puts a backslash before each quote or backslash character.
std::string quote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c == '\n' ? 'n' : c;
    }
    return out + "\"";
}

// Each channel from 0 to 1 is rounded to two hex digits: red 1, green 0.5 and blue 0 give
// "#FF8000". Opacity is added only when it is not exactly 1, for example " opacity 0.5".
std::string colorText(const Color& color) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", static_cast<int>(std::lround(color.red * 255)),
                  static_cast<int>(std::lround(color.green * 255)), static_cast<int>(std::lround(color.blue * 255)));
    std::string text = buffer;
    if (color.opacity != 1) {
        text += " opacity " + number(color.opacity);
    }
    return text;
}

const char* name(HorizontalAlignment a) {
    switch (a) {
        case HorizontalAlignment::leading: return "leading";
        case HorizontalAlignment::center: return "center";
        case HorizontalAlignment::trailing: return "trailing";
    }
    return "?";
}

const char* name(VerticalAlignment a) {
    switch (a) {
        case VerticalAlignment::top: return "top";
        case VerticalAlignment::center: return "center";
        case VerticalAlignment::bottom: return "bottom";
    }
    return "?";
}

// When one axis is centred, only the other axis is named. Otherwise the vertical name comes first
// and the horizontal one follows with a capital letter: top and leading give "topLeading". When
// both axes are centred, the result is "center".
std::string name(const Alignment& a) {
    if (a.vertical == VerticalAlignment::center) {
        return name(a.horizontal);
    }
    if (a.horizontal == HorizontalAlignment::center) {
        return name(a.vertical);
    }
    std::string horizontal = name(a.horizontal);
    // Capitalises by moving the first letter from the lowercase range to the uppercase range. Each
    // of the three horizontal names starts with a lowercase letter.
    horizontal[0] = static_cast<char>(horizontal[0] - 'a' + 'A');
    return name(a.vertical) + horizontal;
}

// Indexed by the enum's underlying value, so this array must follow the order in which
// Font::Weight's enumerators are declared.
const char* name(Font::Weight weight) {
    static const char* const names[] = {"ultraLight", "thin", "light", "regular", "medium",
                                        "semibold",   "bold", "heavy", "black"};
    return names[static_cast<int>(weight)];
}

// Indexed by the enum's underlying value, so the names must follow the order in which
// Font::Design's enumerators are declared.
const char* name(Font::Design design) {
    static const char* const names[] = {"default", "serif", "rounded", "monospaced"};
    return names[static_cast<int>(design)];
}

// The three named groups are checked first, as exact matches. Any other set lists its edges in the
// order top, leading, bottom, trailing, joined by "|": top and trailing give "top|trailing". An
// empty set gives an empty string.
std::string edgesText(Edge edges) {
    if (edges == Edge::all) {
        return "all";
    }
    if (edges == Edge::horizontal) {
        return "horizontal";
    }
    if (edges == Edge::vertical) {
        return "vertical";
    }
    std::string out;
    for (const auto& [edge, label] : {std::pair{Edge::top, "top"}, std::pair{Edge::leading, "leading"},
                                      std::pair{Edge::bottom, "bottom"}, std::pair{Edge::trailing, "trailing"}}) {
        if (contains(edges, edge)) {
            out += out.empty() ? label : std::string("|") + label;
        }
    }
    return out;
}

// One overload for each payload kind, called through std::visit. Each returns a single line for
// the node alone; appendOutline adds the children.
struct Describer {
    std::string operator()(const EmptyNode&) const { return "EmptyView"; }
    std::string operator()(const TextNode& t) const {
        switch (t.source) {
            case TextNode::Source::verbatim: return "Text(verbatim: " + quote(t.string) + ")";
            case TextNode::Source::localizedKey: return "Text(key: " + quote(t.string) + ")";
            // Each argument follows the format as its quoted text, then its colour when it has
            // one.
            case TextNode::Source::localizedFormat: {
                std::string out = "Text(format: " + quote(t.string);
                for (const auto& argument : t.arguments) {
                    out += ", " + quote(argument.text);
                    if (argument.foregroundColor) {
                        out += " " + colorText(*argument.foregroundColor);
                    }
                }
                return out + ")";
            }
            // Dates are printed as seconds since 1970. Hours and a pause appear only when they are
            // set.
            case TextNode::Source::timer:
                return "Text(timer: " + number(t.interval.start.timeIntervalSince1970()) + "..." +
                       number(t.interval.end.timeIntervalSince1970()) +
                       (t.timer.countsDown ? ", countsDown" : ", countsUp") +
                       (t.timer.showsHours ? ", showsHours" : "") +
                       (t.timer.pauseTime ? ", paused " + number(t.timer.pauseTime->timeIntervalSince1970()) : "") +
                       ")";
        }
        return "Text";
    }
    std::string operator()(const ImageNode& i) const {
        // A file image is named by its file name only, without its directory.
        std::string out = i.file ? "Image(file: " + quote(i.file->path().filename().string()) + ")"
                                 : "Image(asset: " + quote(i.assetName) + ")";
        if (i.resizable) {
            out += ".resizable(stretch)";
        }
        return out;
    }
    std::string operator()(const LinkNode& l) const { return "Link(" + quote(l.destination) + ")"; }
    std::string operator()(const StackNode& s) const {
        // A horizontal stack aligns its children vertically and a vertical stack aligns them
        // horizontally, so each shows the alignment across its axis. An absent spacing reads
        // "default".
        const std::string alignment =
            s.axis == Axis::horizontal ? name(s.verticalAlignment) : name(s.horizontalAlignment);
        return std::string(s.axis == Axis::horizontal ? "HStack" : "VStack") + "(alignment: " + alignment +
               ", spacing: " + (s.spacing ? number(*s.spacing) : "default") + ")";
    }
    std::string operator()(const SpacerNode& s) const {
        return "Spacer(minLength: " + (s.minLength ? number(*s.minLength) : "default") + ")";
    }
    std::string operator()(const PaddingNode& p) const {
        return "Padding(top: " + number(p.insets.top) + ", leading: " + number(p.insets.leading) +
               ", bottom: " + number(p.insets.bottom) + ", trailing: " + number(p.insets.trailing) + ")";
    }
    std::string operator()(const FixedFrameNode& f) const {
        return "Frame(width: " + optionalNumber(f.frame.width) + ", height: " + optionalNumber(f.frame.height) +
               ", alignment: " + name(f.frame.alignment) + ")";
    }
    std::string operator()(const FlexibleFrameNode& f) const {
        const auto& r = f.frame;
        std::string out = "FlexibleFrame(";
        // Only the bounds that are set are listed, each followed by a comma, so the alignment
        // always ends the list.
        const std::pair<const char*, const std::optional<double>*> bounds[] = {
            {"minWidth", &r.minWidth},   {"idealWidth", &r.idealWidth},   {"maxWidth", &r.maxWidth},
            {"minHeight", &r.minHeight}, {"idealHeight", &r.idealHeight}, {"maxHeight", &r.maxHeight}};
        for (const auto& [label, value] : bounds) {
            if (*value) {
                out += std::string(label) + ": " + number(**value) + ", ";
            }
        }
        return out + "alignment: " + name(r.alignment) + ")";
    }
    std::string operator()(const AspectRatioNode& a) const {
        return "AspectRatio(" + optionalNumber(a.ratio) + ", " + (a.mode == ContentMode::fill ? "fill" : "fit") +
               ")";
    }
    std::string operator()(const BackgroundNode& b) const {
        std::string style;
        // Any style that is not a Color is read as a LinearGradient.
        if (const auto* color = std::get_if<Color>(&b.style)) {
            style = colorText(*color);
        } else {
            const auto& gradient = std::get<LinearGradient>(b.style);
            style = "LinearGradient(";
            for (std::size_t i = 0; i < gradient.colors.size(); ++i) {
                style += (i ? ", " : "") + colorText(gradient.colors[i]);
            }
            style += " from (" + number(gradient.startPoint.x) + ", " + number(gradient.startPoint.y) + ") to (" +
                     number(gradient.endPoint.x) + ", " + number(gradient.endPoint.y) + "))";
        }
        return "Background(" + style + ", ignoresSafeArea: " + edgesText(b.ignoresSafeAreaEdges) + ")";
    }
    std::string operator()(const ClipNode& c) const {
        return "ClipShape(RoundedRectangle(" + number(c.shape.cornerSize.width) + " x " +
               number(c.shape.cornerSize.height) + ", " +
               (c.shape.style == RoundedCornerStyle::continuous ? "continuous" : "circular") + "))";
    }
    // Each modifier sets one field of its EnvironmentNode, so the first field found names the
    // node. A node with no font, colour, monospaced digits or alignment is a line limit, and an
    // absent limit reads nil.
    std::string operator()(const EnvironmentNode& e) const {
        if (e.font) {
            return "Font(system " + number(e.font->size) + " " + name(e.font->weight) + " " + name(e.font->design) +
                   ")";
        }
        if (e.foregroundColor) {
            return "ForegroundColor(" + colorText(*e.foregroundColor) + ")";
        }
        if (e.monospacedDigit) {
            return "MonospacedDigit";
        }
        if (e.multilineTextAlignment) {
            // Indexed by the enum's value, so these names must follow TextAlignment's order.
            static const char* const names[] = {"leading", "center", "trailing"};
            return std::string("MultilineTextAlignment(") + names[static_cast<int>(*e.multilineTextAlignment)] + ")";
        }
        return "LineLimit(" + (e.lineLimit ? std::to_string(*e.lineLimit) : std::string("nil")) + ")";
    }
};

// Depth first, with two spaces of indent per level: a padded text prints "Padding(...)" and then "
// Text(...)" on the next line.
void appendOutline(const Node& node, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += describe(node);
    out += '\n';
    for (const auto& child : node.children) {
        appendOutline(*child, depth + 1, out);
    }
}

}  // namespace

std::string describe(const Node& node) { return std::visit(Describer{}, node.payload); }

// A node that is not a stack and has exactly one child is a modifier. So padding around an
// EmptyView, or a frame around that padding, counts as empty. A stack never counts as empty, even
// when all its children are empty. A childless node other than EmptyNode never counts as empty
// either.
bool isEmpty(const Node& node) {
    if (std::holds_alternative<EmptyNode>(node.payload)) {
        return true;
    }
    // A modifier of empty content modifies nothing: the platform applies it to no view at all.
    const bool wraps = !std::holds_alternative<StackNode>(node.payload) && node.children.size() == 1;
    return wraps && isEmpty(*node.children.front());
}

// Returns a copy in which only the fields this node sets are replaced; the other fields come from
// the parent.
Environment applying(const Environment& inherited, const EnvironmentNode& setting) {
    Environment env = inherited;
    if (setting.font) {
        env.font = *setting.font;
    }
    if (setting.foregroundColor) {
        env.foregroundColor = *setting.foregroundColor;
    }
    // Monospaced digits can only be turned on; no node lower in the tree can turn them off.
    if (setting.monospacedDigit) {
        env.monospacedDigit = true;
    }
    if (setting.multilineTextAlignment) {
        env.multilineTextAlignment = *setting.multilineTextAlignment;
    }
    // setsLineLimit separates a node that clears the limit, where lineLimit is absent, from a node
    // that leaves it alone. So lineLimit(nil) below lineLimit(2) lifts the limit.
    if (setting.setsLineLimit) {
        env.lineLimit = setting.lineLimit;
    }
    return env;
}

}  // namespace detail

using detail::makeNode;

namespace {

// The content's node is shared, not copied, and becomes the new node's only child.
View wrap(const View& content, detail::Payload payload) {
    return View(makeNode(std::move(payload), {content.nodePointer()}));
}

std::vector<std::shared_ptr<const detail::Node>> nodesOf(std::vector<View> views) {
    std::vector<std::shared_ptr<const detail::Node>> nodes;
    nodes.reserve(views.size());
    for (auto& view : views) {
        nodes.push_back(view.nodePointer());
    }
    return nodes;
}

}  // namespace

View::View() : node_(makeNode(detail::EmptyNode{})) {}

// On anything but an image this returns the view unchanged. An image gets a new node, a copy with
// resizable and the cap insets set, instead of a wrapper, so the outline shows it on the Image
// line itself.
View View::resizable(EdgeInsets capInsets, ResizingMode) const {
    const auto* image = std::get_if<detail::ImageNode>(&node_->payload);
    if (image == nullptr) {
        return *this;
    }
    detail::ImageNode copy = *image;
    copy.resizable = true;
    copy.capInsets = capInsets;
    return View(makeNode(std::move(copy)));
}

View View::aspectRatio(std::optional<double> ratio, ContentMode mode) const {
    return wrap(*this, detail::AspectRatioNode{ratio, mode});
}

// Each edge in the set gets the length and the others get zero: top and bottom with 8 give insets
// of 8, 0, 8, 0.
View View::padding(Edge edges, double length) const {
    EdgeInsets insets;
    insets.top = contains(edges, Edge::top) ? length : 0;
    insets.leading = contains(edges, Edge::leading) ? length : 0;
    insets.bottom = contains(edges, Edge::bottom) ? length : 0;
    insets.trailing = contains(edges, Edge::trailing) ? length : 0;
    return wrap(*this, detail::PaddingNode{insets});
}

View View::frame(const FixedFrame& frame) const { return wrap(*this, detail::FixedFrameNode{frame}); }
View View::frame(const FlexibleFrame& frame) const { return wrap(*this, detail::FlexibleFrameNode{frame}); }

View View::background(const ShapeStyle& style, Edge ignoresSafeAreaEdges) const {
    return wrap(*this, detail::BackgroundNode{style, ignoresSafeAreaEdges});
}

View View::clipShape(const RoundedRectangle& shape, FillStyle fill) const {
    return wrap(*this, detail::ClipNode{shape, fill});
}

// Each environment modifier fills exactly one field of its node, which Describer and applying rely
// on.
View View::font(const Font& font) const { return wrap(*this, detail::EnvironmentNode{.font = font}); }

View View::foregroundColor(const Color& color) const {
    return wrap(*this, detail::EnvironmentNode{.foregroundColor = color});
}

View View::monospacedDigit() const { return wrap(*this, detail::EnvironmentNode{.monospacedDigit = true}); }

View View::multilineTextAlignment(TextAlignment alignment) const {
    return wrap(*this, detail::EnvironmentNode{.multilineTextAlignment = alignment});
}

// setsLineLimit is set even when lines is absent, so lineLimit(nil) is recorded as a setting.
View View::lineLimit(std::optional<int> lines) const {
    return wrap(*this, detail::EnvironmentNode{.setsLineLimit = true, .lineLimit = lines});
}

// Every line ends with a newline, including the last one.
std::string View::outline() const {
    std::string out;
    detail::appendOutline(*node_, 0, out);
    return out;
}

// The string is kept as given and is never looked up among the localized strings.
View Text(std::string_view verbatim) {
    return View(makeNode(detail::TextNode{.source = detail::TextNode::Source::verbatim, .string = std::string(verbatim)}));
}

View Text(const LocalizedStringKey& key) {
    return View(makeNode(detail::TextNode{.source = detail::TextNode::Source::localizedKey, .string = key.key}));
}

// Only the format key is stored; it is localized and filled with the arguments when the text's
// runs are resolved.
View Text(const LocalizedStringKey& format, std::vector<TextArgument> arguments) {
    return View(makeNode(detail::TextNode{.source = detail::TextNode::Source::localizedFormat,
                                          .string = format.key,
                                          .arguments = std::move(arguments)}));
}

// Only the interval and options are stored; the shown text is computed from them each time the
// text is resolved.
View Text(TimerInterval interval, TimerOptions options) {
    return View(makeNode(
        detail::TextNode{.source = detail::TextNode::Source::timer, .interval = interval, .timer = options}));
}

View Image(const ImageFile& image) { return View(makeNode(detail::ImageNode{.file = image})); }

View Image(std::string_view assetName) {
    return View(makeNode(detail::ImageNode{.assetName = std::string(assetName)}));
}

// The label becomes the link's only child, so isEmpty treats a link with an empty label as empty.
View Link(std::string destination, View label) {
    return View(makeNode(detail::LinkNode{std::move(destination)}, {label.nodePointer()}));
}

// The URL is stored as its absolute string.
View Link(const foundation::URL& destination, View label) {
    return Link(destination.absoluteString(), std::move(label));
}

View HStack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<View> children) {
    return View(makeNode(detail::StackNode{.axis = Axis::horizontal, .verticalAlignment = alignment, .spacing = spacing},
                         nodesOf(std::move(children))));
}

// Centred, with no spacing given, which the description shows as "default".
View HStack(std::vector<View> children) {
    return HStack(VerticalAlignment::center, std::nullopt, std::move(children));
}

View VStack(HorizontalAlignment alignment, std::optional<double> spacing, std::vector<View> children) {
    return View(makeNode(detail::StackNode{.axis = Axis::vertical, .horizontalAlignment = alignment, .spacing = spacing},
                         nodesOf(std::move(children))));
}

// Centred, with no spacing given, which the description shows as "default".
View VStack(std::vector<View> children) {
    return VStack(HorizontalAlignment::center, std::nullopt, std::move(children));
}

View Spacer(std::optional<double> minLength) { return View(makeNode(detail::SpacerNode{minLength})); }

// Same as View(): a node with the EmptyNode payload and no children.
View EmptyView() { return View(); }

}  // namespace ui
