#pragma once
// Scaling decoded rows down as they stream in. Internal.

#include <cstdint>
#include <vector>

namespace ui::detail {

// Averages rows of straight-alpha 8-bit RGBA pixels down into a premultiplied ARGB32 buffer (cairo's
// image format) of at most the source's size in each direction, one row at a time: each target pixel
// is the mean of the source pixels that fall inside it (a box filter, averaged premultiplied so that
// transparent pixels lend no colour). It holds one row of sums, never the source image.
class BoxScaler {
public:
    // `target` holds `targetHeight` rows of `targetStride` bytes; 1 ≤ target ≤ source in each direction.
    BoxScaler(int sourceWidth, int sourceHeight, std::uint8_t* target, int targetWidth, int targetHeight,
              int targetStride);

    // The next source row, `sourceWidth` pixels. Rows past `sourceHeight` are ignored.
    void addRow(const std::uint8_t* rgba);

private:
    void writeTargetRow();

    int sourceWidth_;
    int sourceHeight_;
    std::uint8_t* target_;
    int targetWidth_;
    int targetHeight_;
    int targetStride_;
    std::vector<int> targetColumn_;          // the target column of each source column
    std::vector<std::uint32_t> columnSpan_;  // how many source columns each target column takes
    std::vector<std::uint64_t> sums_;        // premultiplied R, G, B, A of each target column
    int sourceRow_ = 0;
    int targetRow_ = 0;
    std::uint32_t rowsInTargetRow_ = 0;
};

}  // namespace ui::detail
