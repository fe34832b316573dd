#pragma once
// The rules of layout, one concept each, as small free functions on plain numbers: alignment, padding,
// flexible frames, aspect ratios, stack distribution and the lines a text shows. layout.cpp walks the
// tree with them; the text engine fits texts with the last.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/geometry.hpp"
#include "platform/ui/view.hpp"

namespace ui::detail {

// -- alignment --
double alignedOffset(HorizontalAlignment alignment, double containerWidth, double contentWidth);
double alignedOffset(VerticalAlignment alignment, double containerHeight, double contentHeight);
// Where content of `content` size sits inside `container` (relative to the container's origin).
Point alignedOrigin(Alignment alignment, Size container, Size content);

// -- padding --
// The proposal for the padded content: smaller by the insets (larger for negative insets), never below 0.
ProposedSize insetProposal(ProposedSize proposal, const EdgeInsets& insets);
// The padded view's size: the content's plus the insets, never below 0.
Size outsetSize(Size content, const EdgeInsets& insets);

// -- flexible frame, along one axis --
struct FlexibleBounds {
    std::optional<double> min;
    std::optional<double> ideal;
    std::optional<double> max;
};
// What the frame proposes to its content: the proposal held inside the bounds; without a proposal,
// the ideal length (or none).
std::optional<double> flexibleChildProposal(std::optional<double> proposed, const FlexibleBounds& bounds);
// The frame's length: the content's, raised towards the proposal by a minimum and a maximum
// bound (so `maxWidth: infinity` takes the whole proposal), and kept within the bounds.
double flexibleFrameLength(std::optional<double> proposed, double contentLength,
                           const FlexibleBounds& bounds);

// -- aspect ratio --
// The size of `ratio` (width / height) that fits in (fit) or covers (fill) the proposal; a missing or
// infinite dimension follows from the other, and with neither the ideal width is kept.
Size aspectRatioSize(ProposedSize proposal, double ratio, ContentMode mode, Size ideal);

// -- stack distribution, along the stack's axis --
// Why a child is measured: to learn how flexible it is (offered 0 and infinity), or for the length it
// takes of what it is offered.
enum class Measuring { flexibility, offer };
// The child's length along the axis for a proposed length (absent: its ideal length).
using MeasureAlongAxis =
    std::function<double(std::size_t child, std::optional<double> proposal, Measuring purpose)>;

struct StackDistribution {
    std::vector<std::optional<double>> proposals;  // what each child was offered along the axis
    std::vector<double> lengths;                   // what each child took
    double totalLength = 0;                        // the children's lengths and the spacing between them
};

// Offers `available` (absent: ideal sizes) to `count` children separated by `spacing`, the least
// flexible first (flexibility: a child's length offered infinity less its length offered 0). Children
// of equal flexibility share equally, in their order, what is left once the minimum lengths of the
// more flexible children still to come are set aside: so two infinite frames halve a row, and a text
// beside a spacer keeps its own width while the spacer takes the rest. A child of no flexibility is
// offered all that the children still to come need not have: its length is the same for any offer,
// but what it holds may use the room (a text beside a taller cover shows the lines that fit the row).
StackDistribution distributeStack(std::optional<double> available, double spacing, std::size_t count,
                                  const MeasureAlongAxis& measure);

// -- text lines --
struct LineFit {
    std::size_t lines = 0;   // how many of the text's lines it shows: all, or those that fit (at least one)
    bool truncated = false;  // lines are left out: the last line shown ends in an ellipsis
};

// `lineBottoms` are where a wrapped text's lines end, measured from its top, in points. The text shows
// the lines that end within `height` (absent: any height) and no more than `lineLimit` (absent or not
// positive: no limit), but always its first line.
LineFit fitLines(const std::vector<double>& lineBottoms, std::optional<double> height,
                 std::optional<int> lineLimit);

}  // namespace ui::detail
