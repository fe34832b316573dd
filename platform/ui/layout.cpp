/*
 * Lays out a view tree for a canvas and answers size queries. A Pass first asks nodes their size
 * for a proposal through sizeOf, which is memoised on everything that can change that size. It
 * then walks the tree with place, which replans each node and turns child offsets into absolute
 * frames. plan dispatches on the node's payload: modifiers hand their proposal to their one child,
 * frames and padding reshape it, and stacks share their length among non-empty children through
 * distributeStack. Each Pass also caches text runs and asset sizes, and lives for one layout or
 * sizeThatFits call. The outline and find helpers read the resulting LayoutNode tree.
 */
#include "platform/ui/layout.hpp"

#include <cmath>
#include <cstdio>
#include <functional>
#include <unordered_map>

#include "platform/ui/layout_rules.hpp"
#include "platform/ui/node.hpp"
#include "platform/ui/text_engine.hpp"

namespace ui {
namespace detail {
namespace {

// What a node sees of its surroundings while being laid out.
struct Context {
    Environment env;
    std::optional<Axis> stackAxis;  // the axis of the nearest stack around it: a spacer's direction
    // Inside a child that a stack measures to learn how flexible it is: a text whose lines do not all
    // fit then takes the size of the lines that do, without shaping its ellipsized last line.
    bool measuringFlexibility = false;
};

// Everything that can change a node's size for a proposal (colours cannot).
struct SizeKey {
    // Nodes are told apart by address, so cached sizes only hold while the tree is unchanged,
    // which is within one Pass.
    const Node* node;
    ProposedSize proposal;
    Font font;
    bool monospacedDigit;
    std::optional<int> lineLimit;
    std::optional<Axis> stackAxis;
    bool measuringFlexibility;
    friend bool operator==(const SizeKey&, const SizeKey&) = default;
};

struct SizeKeyHash {
    std::size_t operator()(const SizeKey& k) const {
        std::size_t h = std::hash<const void*>{}(k.node);
        // Mixing in the style of hash_combine; a collision only costs an equality check, since
        // operator== decides.
        const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        // value_or(-1) alone would hash an absent width like a proposed −1; the presence flag
        // keeps them apart.
        mix(std::hash<double>{}(k.proposal.width.value_or(-1)) ^ (k.proposal.width ? 1 : 0));
        mix(std::hash<double>{}(k.proposal.height.value_or(-1)) ^ (k.proposal.height ? 2 : 0));
        mix(std::hash<double>{}(k.font.size) ^ static_cast<std::size_t>(k.font.weight) << 3);
        mix(static_cast<std::size_t>(k.font.design) | static_cast<std::size_t>(k.monospacedDigit) << 4);
        mix(static_cast<std::size_t>(k.lineLimit.value_or(-1)));
        mix((k.stackAxis ? static_cast<std::size_t>(*k.stackAxis) + 1 : 0) | k.measuringFlexibility << 2);
        return h;
    }
};

// Where a node puts one child, relative to its own origin, and what it proposed to it.
struct ChildPlacement {
    ProposedSize proposal;
    Point offset;
    Context context;
};

// A node's decision for one proposal: its own size and its children's places.
struct Plan {
    Size size;
    std::vector<ChildPlacement> children;
    ProposedSize textBounds;  // texts: what the text was fitted to
};

// One layout pass: the instant the timers show and what was already measured.
class Pass {
  public:
    explicit Pass(foundation::Date now) : now_(now) {}

    // A stack sizes each child several times: flexibility probes, then the final proposal, then
    // again when placed. The cache stops nested stacks from remeasuring whole subtrees.
    Size sizeOf(const Node& node, ProposedSize proposal, const Context& context) {
        const SizeKey key{&node,
                          proposal,
                          context.env.font,
                          context.env.monospacedDigit,
                          context.env.lineLimit,
                          context.stackAxis,
                          context.measuringFlexibility};
        if (const auto found = sizes_.find(key); found != sizes_.end()) {
            return found->second;
        }
        const Size size = plan(node, proposal, context).size;
        sizes_.emplace(key, size);
        return size;
    }

    LayoutNode place(const Node& node, Point origin, ProposedSize proposal, const Context& context) {
        // Replanned rather than cached, because the placements of the children are needed here.
        // Their sizes are found again in sizes_.
        const Plan p = plan(node, proposal, context);
        LayoutNode out;
        out.description = describe(node);
        out.frame = Rect{origin, p.size};
        out.node = &node;
        if (std::holds_alternative<TextNode>(node.payload)) {
            out.textRuns = textRuns(node);
            out.textBounds = p.textBounds;
        }
        out.children.reserve(p.children.size());
        // The plan's children line up with node.children by index. Every plan that has children
        // gives one entry per child, so empty ones get a place too.
        for (std::size_t i = 0; i < p.children.size(); ++i) {
            const auto& child = p.children[i];
            out.children.push_back(place(*node.children[i],
                                         Point{origin.x + child.offset.x, origin.y + child.offset.y},
                                         child.proposal, child.context));
        }
        return out;
    }

  private:
    Plan plan(const Node& node, ProposedSize proposal, const Context& context) {
        // One zero proposal per child keeps children aligned with node.children for place.
        if (isEmpty(node)) {
            // Modified empty content: no size, and its modifiers add none.
            return Plan{
                {},
                std::vector<ChildPlacement>(node.children.size(), ChildPlacement{{0.0, 0.0}, {}, context}),
                {}};
        }
        return std::visit([&](const auto& payload) { return planFor(payload, node, proposal, context); },
                          node.payload);
    }

    // A modifier that keeps its content's size and place.
    Plan passThrough(const Node& node, ProposedSize proposal, const Context& context) {
        // Expects at least one child. Only the first is sized and placed.
        const Size size = sizeOf(*node.children.front(), proposal, context);
        return Plan{size, {ChildPlacement{proposal, {}, context}}, {}};
    }

    Plan planFor(const EmptyNode&, const Node&, ProposedSize, const Context&) { return {}; }

    Plan planFor(const TextNode&, const Node& node, ProposedSize proposal, const Context& context) {
        // A text wraps at the width it is offered and shows the lines that fit in the height.
        const auto bounded = [](std::optional<double> length) {
            // Absent or infinite lengths leave the text unconstrained in that direction.
            return length && std::isfinite(*length) ? length : std::nullopt;
        };
        const ProposedSize bounds{bounded(proposal.width), bounded(proposal.height)};
        // Probes only estimate, so the ellipsized last line is not shaped for each flexibility
        // probe.
        const TextPrecision precision =
            context.measuringFlexibility ? TextPrecision::estimate : TextPrecision::exact;
        return Plan{measureText(textRuns(node), context.env, bounds, precision), {}, bounds};
    }

    Plan planFor(const ImageNode& image, const Node&, ProposedSize proposal, const Context&) {
        const Size own = imageSize(image);
        if (!image.resizable) {
            return Plan{own, {}, {}};
        }
        const auto pick = [](std::optional<double> offered, double fallback) {
            // Example: a resizable 6000 × 4000 image offered (none, 80) becomes 6000 × 80. A
            // negative offer becomes 0.
            return offered && std::isfinite(*offered) ? std::max(0.0, *offered) : fallback;
        };
        return Plan{Size{pick(proposal.width, own.width), pick(proposal.height, own.height)}, {}, {}};
    }

    Plan planFor(const LinkNode&, const Node& node, ProposedSize proposal, const Context& context) {
        return passThrough(node, proposal, context);
    }

    Plan planFor(const StackNode& stack, const Node& node, ProposedSize proposal, const Context& context) {
        const bool horizontal = stack.axis == Axis::horizontal;
        Context inner = context;
        inner.stackAxis = stack.axis;

        // Empty children take no space and no spacing.
        std::vector<std::size_t> present;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            if (!isEmpty(*node.children[i])) {
                present.push_back(i);
            }
        }
        const std::optional<double> along = horizontal ? proposal.width : proposal.height;
        const std::optional<double> across = horizontal ? proposal.height : proposal.width;
        const auto proposalFor = [&](std::optional<double> main) {
            return horizontal ? ProposedSize{main, across} : ProposedSize{across, main};
        };
        Context probing = inner;
        probing.measuringFlexibility = true;
        // Returns only the length along the stack axis; distributeStack decides from these
        // lengths, probed with measuringFlexibility set.
        const auto measure = [&](std::size_t k, std::optional<double> main, Measuring purpose) {
            const Size size = sizeOf(*node.children[present[k]], proposalFor(main),
                                     purpose == Measuring::flexibility ? probing : inner);
            return horizontal ? size.width : size.height;
        };
        const StackDistribution distribution =
            distributeStack(along, stack.spacing.value_or(defaultStackSpacing), present.size(), measure);

        std::vector<Size> sizes(present.size());
        double crossLength = 0;
        for (std::size_t k = 0; k < present.size(); ++k) {
            // The final size of each child, for the share it was given; the largest cross length
            // sets the stack's thickness.
            sizes[k] = sizeOf(*node.children[present[k]], proposalFor(distribution.proposals[k]), inner);
            crossLength = std::max(crossLength, horizontal ? sizes[k].height : sizes[k].width);
        }

        Plan result;
        result.size = horizontal ? Size{distribution.totalLength, crossLength}
                                 : Size{crossLength, distribution.totalLength};
        // Every child starts with a zero proposal; present children are overwritten below and
        // empty ones keep it.
        result.children.assign(node.children.size(), ChildPlacement{ProposedSize{0.0, 0.0}, {}, inner});
        double cursor = 0;
        for (std::size_t k = 0; k < present.size(); ++k) {
            ChildPlacement& placement = result.children[present[k]];
            placement.proposal = proposalFor(distribution.proposals[k]);
            if (horizontal) {
                placement.offset =
                    Point{cursor, alignedOffset(stack.verticalAlignment, crossLength, sizes[k].height)};
            } else {
                placement.offset =
                    Point{alignedOffset(stack.horizontalAlignment, crossLength, sizes[k].width), cursor};
            }
            // The cursor advances by the distributed length, not the measured size, plus spacing
            // after each present child. Empty children add neither.
            cursor += distribution.lengths[k] + stack.spacing.value_or(defaultStackSpacing);
        }
        // Empty children sit, sizeless, where the next child starts.
        for (std::size_t i = 0, k = 0; i < node.children.size(); ++i) {
            if (k < present.size() && present[k] == i) {
                ++k;
                continue;
            }
            // Example: children [A, empty, B] put the empty one at B's offset. An empty child
            // after the last present one sits at totalLength.
            const double at = k < present.size() ? (horizontal ? result.children[present[k]].offset.x
                                                               : result.children[present[k]].offset.y)
                                                 : distribution.totalLength;
            result.children[i].offset = horizontal ? Point{at, 0} : Point{0, at};
        }
        return result;
    }

    Plan planFor(const SpacerNode& spacer, const Node&, ProposedSize proposal, const Context& context) {
        const double minLength = spacer.minLength.value_or(defaultSpacerMinLength);
        // Example: minLength 8 offered nothing, or 3, gives 8; offered 40 gives 40.
        const auto grow = [&](std::optional<double> offered) {
            return std::max(minLength, offered.value_or(minLength));
        };
        // Inside a stack a spacer grows only along its axis and takes no cross length. Outside a
        // stack it grows both ways.
        if (context.stackAxis == Axis::horizontal) {
            return Plan{Size{grow(proposal.width), 0}, {}, {}};
        }
        if (context.stackAxis == Axis::vertical) {
            return Plan{Size{0, grow(proposal.height)}, {}, {}};
        }
        return Plan{Size{grow(proposal.width), grow(proposal.height)}, {}, {}};
    }

    Plan planFor(const PaddingNode& padding, const Node& node, ProposedSize proposal,
                 const Context& context) {
        // The content is offered the proposal less the insets; its size grows back by them, and it
        // sits at leading, top.
        const ProposedSize inner = insetProposal(proposal, padding.insets);
        const Size content = sizeOf(*node.children.front(), inner, context);
        return Plan{outsetSize(content, padding.insets),
                    {ChildPlacement{inner, Point{padding.insets.leading, padding.insets.top}, context}},
                    {}};
    }

    Plan planFor(const FixedFrameNode& fixed, const Node& node, ProposedSize proposal,
                 const Context& context) {
        // A set frame length replaces the proposal for the content; an unset one passes the
        // proposal through.
        const ProposedSize inner{fixed.frame.width ? fixed.frame.width : proposal.width,
                                 fixed.frame.height ? fixed.frame.height : proposal.height};
        const Size content = sizeOf(*node.children.front(), inner, context);
        // An unset frame length takes the content's length, so the frame hugs it in that
        // direction.
        const Size size{fixed.frame.width.value_or(content.width),
                        fixed.frame.height.value_or(content.height)};
        return Plan{
            size, {ChildPlacement{inner, alignedOrigin(fixed.frame.alignment, size, content), context}}, {}};
    }

    Plan planFor(const FlexibleFrameNode& flexible, const Node& node, ProposedSize proposal,
                 const Context& context) {
        const auto& f = flexible.frame;
        const FlexibleBounds horizontal{f.minWidth, f.idealWidth, f.maxWidth};
        const FlexibleBounds vertical{f.minHeight, f.idealHeight, f.maxHeight};
        const ProposedSize inner{flexibleChildProposal(proposal.width, horizontal),
                                 flexibleChildProposal(proposal.height, vertical)};
        const Size content = sizeOf(*node.children.front(), inner, context);
        // The frame's own length is worked out from the proposal, the content's length and the
        // bounds, per axis, by the layout rules.
        const Size size{flexibleFrameLength(proposal.width, content.width, horizontal),
                        flexibleFrameLength(proposal.height, content.height, vertical)};
        return Plan{size, {ChildPlacement{inner, alignedOrigin(f.alignment, size, content), context}}, {}};
    }

    Plan planFor(const AspectRatioNode& aspect, const Node& node, ProposedSize proposal,
                 const Context& context) {
        const Node& child = *node.children.front();
        // The ideal size is asked with no proposal in either direction. A zero ideal height gives
        // ratio 0 unless one is set.
        const Size ideal = sizeOf(child, ProposedSize{}, context);
        const double ratio = aspect.ratio.value_or(ideal.height > 0 ? ideal.width / ideal.height : 0);
        const Size target = aspectRatioSize(proposal, ratio, aspect.mode, ideal);
        const ProposedSize inner{target.width, target.height};
        const Size content = sizeOf(child, inner, context);
        // The node takes its content's size for the fitted target, not the target itself, and
        // places the content at its own origin.
        return Plan{content, {ChildPlacement{inner, {}, context}}, {}};
    }

    Plan planFor(const BackgroundNode&, const Node& node, ProposedSize proposal, const Context& context) {
        return passThrough(node, proposal, context);
    }

    Plan planFor(const ClipNode&, const Node& node, ProposedSize proposal, const Context& context) {
        return passThrough(node, proposal, context);
    }

    Plan planFor(const EnvironmentNode& setting, const Node& node, ProposedSize proposal,
                 const Context& context) {
        Context inner = context;
        // The changed environment reaches only this subtree. Its font and line settings are part
        // of SizeKey, so the subtree is cached apart.
        inner.env = applying(context.env, setting);
        return passThrough(node, proposal, inner);
    }

    // Resolved once per node per pass at now_, so every timer in one layout shows the same
    // instant. The reference stays valid because unordered_map never moves its elements on insert.
    const std::vector<TextArgument>& textRuns(const Node& node) {
        auto found = texts_.find(&node);
        if (found == texts_.end()) {
            found = texts_.emplace(&node, resolveTextRuns(std::get<TextNode>(node.payload), now_)).first;
        }
        return found->second;
    }

    Size imageSize(const ImageNode& image) {
        if (image.file) {
            return image.file->pixelSize();
        }
        // Each asset name is looked up in the bundle once per pass. A missing asset is cached as a
        // zero size.
        auto found = assets_.find(image.assetName);
        if (found == assets_.end()) {
            const auto file = ImageFile::asset(image.assetName);
            found = assets_.emplace(image.assetName, file ? file->pixelSize() : Size{}).first;
        }
        return found->second;
    }

    foundation::Date now_;
    std::unordered_map<SizeKey, Size, SizeKeyHash> sizes_;
    std::unordered_map<const Node*, std::vector<TextArgument>> texts_;
    std::unordered_map<std::string, Size> assets_;
};

std::string number(double value) {
    char buffer[32];
    // %g keeps six significant digits. Example: 51 prints "51", 12.5 prints "12.5", and 1234567
    // prints "1.23457e+06".
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

void appendOutline(const LayoutNode& node, int depth, std::string& out) {
    // Two spaces per depth, then "description (x, y, width, height)".
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += node.description + " (" + number(node.frame.minX()) + ", " + number(node.frame.minY()) + ", " +
           number(node.frame.width()) + ", " + number(node.frame.height()) + ")\n";
    for (const auto& child : node.children) {
        appendOutline(child, depth + 1, out);
    }
}

// Pre-order and depth first. With firstOnly, the search stops at the first description starting
// with prefix, without looking inside that match or at any later sibling.
void collect(const LayoutNode& node, std::string_view prefix, std::vector<const LayoutNode*>& out,
             bool firstOnly) {
    if (node.description.starts_with(prefix)) {
        out.push_back(&node);
        if (firstOnly) {
            return;
        }
    }
    for (const auto& child : node.children) {
        // A match found deeper in an earlier sibling ends the search here too.
        if (firstOnly && !out.empty()) {
            return;
        }
        collect(child, prefix, out, firstOnly);
    }
}

}  // namespace
}  // namespace detail

std::string LayoutNode::text() const {
    // The text node's runs, joined in order. The result is empty for any other node, which has no
    // runs.
    std::string joined;
    for (const auto& run : textRuns) {
        joined += run.text;
    }
    return joined;
}

const LayoutNode* LayoutNode::find(std::string_view prefix) const {
    std::vector<const LayoutNode*> found;
    detail::collect(*this, prefix, found, true);
    return found.empty() ? nullptr : found.front();
}

std::vector<const LayoutNode*> LayoutNode::findAll(std::string_view prefix) const {
    std::vector<const LayoutNode*> found;
    detail::collect(*this, prefix, found, false);
    return found;
}

std::string LayoutNode::outline() const {
    std::string out;
    detail::appendOutline(*this, 0, out);
    return out;
}

LayoutNode layout(const View& view, Size canvas, foundation::Date now) {
    detail::Pass pass(now);
    const ProposedSize proposal{canvas.width, canvas.height};
    const detail::Context context;
    // The root is sized for the whole canvas, then centred in it. place replans with the same
    // proposal, and the sizes cached here serve it.
    const Size size = pass.sizeOf(view.node(), proposal, context);
    const Point origin = detail::alignedOrigin(Alignment::center, canvas, size);
    return pass.place(view.node(), origin, proposal, context);
}

Size sizeThatFits(const View& view, ProposedSize proposal, foundation::Date now) {
    // A fresh pass, so nothing is cached from earlier calls, and only the size is computed with no
    // placement.
    detail::Pass pass(now);
    return pass.sizeOf(view.node(), proposal, detail::Context{});
}

}  // namespace ui
