/*
 * Implements BoxScaler, which streams source rows into a smaller target one row at a time. The
 * constructor maps each source column to its target column and counts how many columns each target
 * column gathers. addRow adds each pixel, premultiplied, into its column's running sums. When the
 * next source row belongs to another target row, or the source ends, writeTargetRow turns the sums
 * into one ARGB32 row and clears them. Rows must arrive top to bottom, and each target row is
 * written exactly once, in order.
 */
#include "platform/ui/image_scaling.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace ui::detail {
namespace {

// The target row or column of a source one: source i of n falls into target ⌊i · m / n⌋ of m.
int targetIndex(int sourceIndex, int sourceCount, int targetCount) {
    // Widened to 64 bits so that index · count cannot overflow int. Example: n = 5, m = 2 gives
    // sources 0, 1 and 2 in target 0 (2 · 2 / 5 = 0.8 becomes 0), and sources 3 and 4 in target 1.
    return static_cast<int>(static_cast<std::int64_t>(sourceIndex) * targetCount / sourceCount);
}

}  // namespace

BoxScaler::BoxScaler(int sourceWidth, int sourceHeight, std::uint8_t* target, int targetWidth, int targetHeight,
                     int targetStride)
    : sourceWidth_(sourceWidth),
      sourceHeight_(sourceHeight),
      target_(target),
      targetWidth_(targetWidth),
      targetHeight_(targetHeight),
      targetStride_(targetStride),
      targetColumn_(static_cast<std::size_t>(sourceWidth)),
      columnSpan_(static_cast<std::size_t>(targetWidth), 0),
      sums_(static_cast<std::size_t>(targetWidth) * 4, 0) {
    // Target ≤ source means steps of m / n ≤ 1, so every target column and row gets at least one
    // source. That keeps each columnSpan_ entry, and the count in writeTargetRow, nonzero.
    assert(targetWidth >= 1 && targetWidth <= sourceWidth && targetHeight >= 1 && targetHeight <= sourceHeight);
    for (int x = 0; x < sourceWidth; ++x) {
        const int column = targetIndex(x, sourceWidth, targetWidth);
        targetColumn_[static_cast<std::size_t>(x)] = column;
        ++columnSpan_[static_cast<std::size_t>(column)];
    }
}

void BoxScaler::addRow(const std::uint8_t* rgba) {
    if (sourceRow_ >= sourceHeight_) {
        return;
    }
    std::uint64_t* sums = sums_.data();
    const int* columns = targetColumn_.data();
    for (int x = 0; x < sourceWidth_; ++x, rgba += 4) {
        const std::uint32_t alpha = rgba[3];
        std::uint64_t* sum = sums + static_cast<std::ptrdiff_t>(columns[x]) * 4;
        // Opaque pixels skip the multiply, since c · 255 rounds back to c.
        if (alpha == 255) {
            sum[0] += rgba[0];
            sum[1] += rgba[1];
            sum[2] += rgba[2];
        } else {
            // Premultiplied to 8 bits first, as cairo would hold the pixel: (c · a + 127) / 255 rounds.
            sum[0] += (rgba[0] * alpha + 127) / 255;
            sum[1] += (rgba[1] * alpha + 127) / 255;
            sum[2] += (rgba[2] * alpha + 127) / 255;
        }
        // Each premultiplied channel is at most its alpha, so every mean colour stays at most the
        // mean alpha, as premultiplied ARGB requires.
        sum[3] += alpha;
    }
    ++rowsInTargetRow_;
    ++sourceRow_;
    const bool lastRow = sourceRow_ == sourceHeight_;
    // Example: source height 5, target height 2. After the third row, targetIndex(3, 5, 2) = 1 ≠
    // 0, so target row 0 averages three rows. The last two rows flush on lastRow.
    if (lastRow || targetIndex(sourceRow_, sourceHeight_, targetHeight_) != targetRow_) {
        writeTargetRow();
    }
}

void BoxScaler::writeTargetRow() {
    auto* out = reinterpret_cast<std::uint32_t*>(target_ + static_cast<std::ptrdiff_t>(targetRow_) * targetStride_);
    for (int x = 0; x < targetWidth_; ++x) {
        std::uint64_t* sum = sums_.data() + static_cast<std::ptrdiff_t>(x) * 4;
        const std::uint64_t count =
            static_cast<std::uint64_t>(columnSpan_[static_cast<std::size_t>(x)]) * rowsInTargetRow_;
        const auto mean = [count](std::uint64_t total) {
            // Rounded to nearest. Example: count 6, total 13 gives (13 + 3) / 6 = 2.
            return static_cast<std::uint32_t>((total + count / 2) / count);
        };
        // One native 32-bit word per pixel: alpha in the top byte, then red, green, blue.
        out[x] = mean(sum[3]) << 24 | mean(sum[0]) << 16 | mean(sum[1]) << 8 | mean(sum[2]);
        std::fill(sum, sum + 4, 0);
    }
    rowsInTargetRow_ = 0;
    ++targetRow_;
}

}  // namespace ui::detail
