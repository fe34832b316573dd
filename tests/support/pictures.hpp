#pragma once
// Pictures on disk for the tests that look at what was drawn: reading a PNG back into pixels, and
// comparing two pictures with a tolerance for the rounding of antialiased edges and image scaling.

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/ui/render.hpp"

namespace tarn::testing {

// The pixels of a PNG file; nothing when it cannot be read as one.
std::optional<ui::PixelBuffer> readPNG(const std::filesystem::path& file);

// How two pictures of the same size differ: the share of their pixels where some channel differs by
// more than `channelTolerance` (0 to 255).
struct PictureDifference {
    bool sameSize = false;
    double differingShare = 1;  // 0 to 1
};
PictureDifference compare(const ui::PixelBuffer& actual, const ui::PixelBuffer& expected,
                          int channelTolerance);

// A rectangle of pixels, its edges included.
struct PixelBox {
    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;
    int width() const { return maxX - minX + 1; }
    int height() const { return maxY - minY + 1; }
};

// The smallest box holding every pixel within `area` for which `matches` holds; nothing when none does.
template <typename Predicate>
std::optional<PixelBox> boxOf(const ui::PixelBuffer& pixels, PixelBox area, Predicate matches) {
    std::optional<PixelBox> box;
    for (int y = std::max(0, area.minY); y <= std::min(area.maxY, pixels.height() - 1); ++y) {
        for (int x = std::max(0, area.minX); x <= std::min(area.maxX, pixels.width() - 1); ++x) {
            if (!matches(pixels.pixel(x, y))) {
                continue;
            }
            if (!box) {
                box = PixelBox{x, y, x, y};
            }
            box->minX = std::min(box->minX, x);
            box->minY = std::min(box->minY, y);
            box->maxX = std::max(box->maxX, x);
            box->maxY = std::max(box->maxY, y);
        }
    }
    return box;
}

template <typename Predicate>
std::optional<PixelBox> boxOf(const ui::PixelBuffer& pixels, Predicate matches) {
    return boxOf(pixels, PixelBox{0, 0, pixels.width() - 1, pixels.height() - 1}, matches);
}

}  // namespace tarn::testing
