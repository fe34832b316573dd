#pragma once
// Stands for the declarative view framework's layout: proposal-based, like the platform's. A parent
// proposes a size, the child chooses its own, the parent places it by alignment. Stacks offer space to
// their least flexible children first and share what remains, along either axis; spacers and infinite
// frames take what is left; text wraps to the width it is offered and shows the lines that fit in the
// height (at least one, the last ending in "…" when lines are left out). Sizes and positions are in points,
// not rounded to pixels. The result, every node's frame, is what rendering draws and what tests read.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/core/date.hpp"
#include "platform/ui/view.hpp"

namespace ui {

// One laid-out node of the view tree.
struct LayoutNode {
    std::string description;  // the node's line in View::outline()
    Rect frame;               // in the canvas's coordinates, points
    std::vector<LayoutNode> children;

    // Texts: the pieces as drawn (localized, formatted, the timer's text at layout time) and the size
    // they were fitted to: wrapped at its width, showing the lines that fit in its height (absent: not
    // bounded in that dimension).
    std::vector<TextArgument> textRuns;
    ProposedSize textBounds;

    const detail::Node* node = nullptr;  // for the renderer; valid while the laid-out View lives

    // The text of a text node, its pieces joined.
    std::string text() const;
    // The first node, depth first, whose description starts with `prefix`; nothing when none does.
    const LayoutNode* find(std::string_view prefix) const;
    // Every node whose description starts with `prefix`, depth first.
    std::vector<const LayoutNode*> findAll(std::string_view prefix) const;
    // The outline with each node's frame: "Text(verbatim: "a") (x, y, width, height)".
    std::string outline() const;
};

// Lays the view out in a canvas of `size`: the canvas is proposed to the view, which is then centred
// in it, like a window's root view. `now` is the instant the timers show.
LayoutNode layout(const View& view, Size canvas, foundation::Date now = foundation::Date::now());

// The size the view chooses for a proposal.
Size sizeThatFits(const View& view, ProposedSize proposal, foundation::Date now = foundation::Date::now());

}  // namespace ui
