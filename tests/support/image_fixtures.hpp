#pragma once
// Image files the tests write at test time: four coloured quadrants in the layouts and formats a
// cover can come in, of any size (PNG rows are streamed, so a 12,000 × 12,000 one costs the writer
// no memory), with a stored EXIF orientation, and damaged copies of them.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tarn::testing {

struct RGBA {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

// One colour a quadrant of the stored picture.
struct Quadrants {
    RGBA topLeft;
    RGBA topRight;
    RGBA bottomLeft;
    RGBA bottomRight;
};

inline constexpr RGBA kRed{255, 0, 0};
inline constexpr RGBA kMagenta{255, 0, 255};
inline constexpr RGBA kBlue{0, 0, 255};
inline constexpr RGBA kYellow{255, 255, 0};
// Four colours that are nowhere else in the presentations (the logo and the buttons are green).
inline constexpr Quadrants kFourColours{kRed, kMagenta, kBlue, kYellow};

enum class PNGLayout {
    rgb8,
    rgba8,
    rgba16,
    gray8,  // each colour stored as its grey (R + G + B) / 3
    grayAlpha8,
    palette,  // four palette entries with their transparency
    rgb8Interlaced,
};

// The colour a correct decoder gives back for `colour` stored in `layout`.
RGBA storedColour(PNGLayout layout, RGBA colour);

// Writes the quadrants as a PNG of `width` × `height` pixels, streaming the rows. False when it
// cannot be written.
bool writeQuadrantPNG(const std::filesystem::path& file, int width, int height, const Quadrants& colours,
                      PNGLayout layout = PNGLayout::rgb8);

struct JPEGOptions {
    bool progressive = false;
    std::optional<int> exifOrientation;  // written in an EXIF segment (big-endian TIFF) when given
};

// Writes the quadrants as a JPEG (quality 95) of `width` × `height` pixels.
bool writeQuadrantJPEG(const std::filesystem::path& file, int width, int height, const Quadrants& colours,
                       JPEGOptions options = {});

// Writes the quadrants with gdk-pixbuf's saver of `type` ("bmp", "tiff"); opaque colours only.
bool writeQuadrantsWithPixbuf(const std::filesystem::path& file, int width, int height, const Quadrants& colours,
                              const char* type);

// A GIF of one red pixel.
bool writeOneRedPixelGIF(const std::filesystem::path& file);

// The offset of the first byte of a PNG's image data (inside its first IDAT chunk) or of a JPEG's
// entropy-coded data (after its first start-of-scan header); 0 when there is none.
std::size_t pngImageDataOffset(const std::filesystem::path& file);
std::size_t jpegScanDataOffset(const std::filesystem::path& file);

// Damage: keeps the first `keptBytes` of the file; or overwrites bytes from `offset` on.
void truncateFile(const std::filesystem::path& file, std::uintmax_t keptBytes);
void overwriteBytes(const std::filesystem::path& file, std::size_t offset, std::string_view bytes);

}  // namespace tarn::testing
