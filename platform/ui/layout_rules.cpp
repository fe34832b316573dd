/*
 * Pure functions of plain numbers that implement alignment offsets, padding proposals and sizes,
 * flexible-frame bounds, aspect-ratio sizes, stack distribution and line fitting. None of them
 * keeps state between calls. distributeStack is the only one that calls back out, into the
 * caller's measure function: once per child without an available length, and three times per child
 * with one (offered 0, offered infinity, then its share). An absent optional length means no
 * proposal or no bound in that dimension.
 */
#include "platform/ui/layout_rules.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ui::detail {

// The offset can be negative when the content is larger than the container. For example, centring
// 120 in 100 gives -10, so the content overhangs both sides equally.
double alignedOffset(HorizontalAlignment alignment, double containerWidth, double contentWidth) {
    switch (alignment) {
        case HorizontalAlignment::leading:
            return 0;
        case HorizontalAlignment::center:
            return (containerWidth - contentWidth) / 2;
        case HorizontalAlignment::trailing:
            return containerWidth - contentWidth;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

double alignedOffset(VerticalAlignment alignment, double containerHeight, double contentHeight) {
    switch (alignment) {
        case VerticalAlignment::top:
            return 0;
        case VerticalAlignment::center:
            return (containerHeight - contentHeight) / 2;
        case VerticalAlignment::bottom:
            return containerHeight - contentHeight;
    }
    return 0;
}

Point alignedOrigin(Alignment alignment, Size container, Size content) {
    return Point{alignedOffset(alignment.horizontal, container.width, content.width),
                 alignedOffset(alignment.vertical, container.height, content.height)};
}

namespace {

// An absent length stays absent, so an unbounded proposal is still unbounded after padding. For
// example, 100 shrunk by 30 gives 70, and by 120 gives 0. A negative `by` (negative insets) grows
// the length.
std::optional<double> shrink(std::optional<double> length, double by) {
    if (!length) {
        return std::nullopt;
    }
    return std::max(0.0, *length - by);
}

}  // namespace

ProposedSize insetProposal(ProposedSize proposal, const EdgeInsets& insets) {
    return ProposedSize{shrink(proposal.width, insets.leading + insets.trailing),
                        shrink(proposal.height, insets.top + insets.bottom)};
}

Size outsetSize(Size content, const EdgeInsets& insets) {
    return Size{std::max(0.0, content.width + insets.leading + insets.trailing),
                std::max(0.0, content.height + insets.top + insets.bottom)};
}

std::optional<double> flexibleChildProposal(std::optional<double> proposed, const FlexibleBounds& bounds) {
    if (!proposed) {
        return bounds.ideal;
    }
    double length = *proposed;
    // The maximum is applied before the minimum, so a minimum above the maximum wins. With bounds
    // 50 to 30 and a proposal of 40, the length becomes 30 and then 50.
    if (bounds.max) {
        length = std::min(length, *bounds.max);
    }
    if (bounds.min) {
        length = std::max(length, *bounds.min);
    }
    return length;
}

double flexibleFrameLength(std::optional<double> proposed, double contentLength,
                           const FlexibleBounds& bounds) {
    // Without a proposal the frame behaves as if offered its ideal length, else its content's.
    const double offered = proposed ? *proposed : bounds.ideal.value_or(contentLength);
    // Content 80 with a proposal of 300 and an infinite max gives max(80, 300) = 300. A min of 100
    // with a proposal of 50 and no max gives max(100, min(80, 50)) = 100.
    double length = contentLength;
    if (bounds.min) {
        length = std::max(*bounds.min, std::min(length, offered));
    }
    if (bounds.max) {
        length = std::min(*bounds.max, std::max(length, offered));
    }
    return length;
}

Size aspectRatioSize(ProposedSize proposal, double ratio, ContentMode mode, Size ideal) {
    // An infinite proposed side counts as missing, so the size follows from the other side.
    const auto usable = [](std::optional<double> length) {
        return length && std::isfinite(*length) ? length : std::nullopt;
    };
    const auto width = usable(proposal.width);
    const auto height = usable(proposal.height);
    // `!(ratio > 0)` also rejects NaN. A bad ratio keeps each usable proposed side and otherwise
    // the ideal one.
    if (!(ratio > 0) || !std::isfinite(ratio)) {
        return Size{width.value_or(ideal.width), height.value_or(ideal.height)};
    }
    if (width && height) {
        // The clamp on the height avoids dividing by zero. Example: a 200×100 proposal with ratio
        // 1 is wider. Fit gives byWidth false and 100×100; fill gives byWidth true and 200×200.
        const bool wider = *width / std::max(*height, 1e-9) > ratio;
        // Fit: the proposal's limiting side decides; fill: its other side does.
        const bool byWidth = (mode == ContentMode::fit) != wider;
        return byWidth ? Size{*width, *width / ratio} : Size{*height * ratio, *height};
    }
    if (width) {
        return Size{*width, *width / ratio};
    }
    if (height) {
        return Size{*height * ratio, *height};
    }
    return Size{ideal.width, ideal.width / ratio};
}

StackDistribution distributeStack(std::optional<double> available, double spacing, std::size_t count,
                                  const MeasureAlongAxis& measure) {
    StackDistribution result;
    result.proposals.assign(count, std::nullopt);
    result.lengths.assign(count, 0);
    const double totalSpacing = count > 1 ? spacing * static_cast<double>(count - 1) : 0;
    if (!available) {
        for (std::size_t i = 0; i < count; ++i) {
            result.lengths[i] = measure(i, std::nullopt, Measuring::offer);
        }
    } else {
        std::vector<double> minimum(count);
        std::vector<double> flexibility(count);
        for (std::size_t i = 0; i < count; ++i) {
            minimum[i] = measure(i, 0.0, Measuring::flexibility);
            flexibility[i] = measure(i, infinity, Measuring::flexibility) - minimum[i];
            // A child that is infinite even when offered 0 gives infinity minus infinity, which is
            // NaN. Counting it as infinitely flexible sorts it last and keeps the sort's
            // comparisons consistent.
            if (std::isnan(flexibility[i])) {
                flexibility[i] = infinity;
            }
        }
        std::vector<std::size_t> order(count);
        std::iota(order.begin(), order.end(), 0);
        // The sort is stable, so equally flexible children are served in their declared order.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return flexibility[a] < flexibility[b]; });
        // This can go below zero when spacing and rigid children exceed the space; offers are
        // clamped at 0.
        double remaining = *available - totalSpacing;
        for (std::size_t k = 0; k < count;) {
            // A group of equally flexible children shares what the more flexible ones, still to come,
            // do not need at the least.
            std::size_t groupEnd = k;
            // Groups are formed by exact equality of the measured doubles.
            while (groupEnd < count && flexibility[order[groupEnd]] == flexibility[order[k]]) {
                ++groupEnd;
            }
            double laterMinimum = 0;
            for (std::size_t later = groupEnd; later < count; ++later) {
                laterMinimum += minimum[order[later]];
            }
            for (std::size_t j = k; j < groupEnd; ++j) {
                const std::size_t i = order[j];
                double othersMinimum = laterMinimum;
                for (std::size_t other = j + 1; other < groupEnd; ++other) {
                    othersMinimum += minimum[order[other]];
                }
                // A child whose length no offer changes takes the same from any share: it is offered
                // all the others do not need, so that its content (a text beside a taller cover) has it.
                const double offer =
                    flexibility[i] == 0
                        ? std::max(0.0, remaining - othersMinimum)
                        : std::max(0.0, (remaining - laterMinimum) / static_cast<double>(groupEnd - j));
                result.proposals[i] = offer;
                result.lengths[i] = measure(i, offer, Measuring::offer);
                // Subtracting what the child took, not what it was offered, leaves anything it
                // declined to the rest of its group.
                remaining -= result.lengths[i];
            }
            k = groupEnd;
        }
    }
    // The sum starts from the spacing, so the total covers the gaps as well as the children.
    result.totalLength = std::accumulate(result.lengths.begin(), result.lengths.end(), totalSpacing);
    return result;
}

LineFit fitLines(const std::vector<double>& lineBottoms, std::optional<double> height,
                 std::optional<int> lineLimit) {
    std::size_t shown = lineBottoms.size();
    if (lineLimit && *lineLimit > 0) {
        shown = std::min(shown, static_cast<std::size_t>(*lineLimit));
    }
    if (height && std::isfinite(*height)) {
        // Heights offered are sums of measured ones: a line that ends on the bound fits.
        constexpr double tolerance = 1e-6;
        // The bottoms grow down the text, so this count is the number of leading lines that fit.
        const auto fitting = static_cast<std::size_t>(
            std::count_if(lineBottoms.begin(), lineBottoms.end(),
                          [&](double bottom) { return bottom <= *height + tolerance; }));
        // Example: bottoms 20, 40, 60 in height 45 show 2 lines, truncated. In height 10 they
        // still show 1. An empty list shows 0 lines and is not truncated.
        shown = std::min(shown, std::max<std::size_t>(1, fitting));
    }
    return LineFit{shown, shown < lineBottoms.size()};
}

}  // namespace ui::detail
