#pragma once
// The raster decoders behind image files, one per family of formats, all streaming their rows top to
// bottom into a sink so that an image never has to exist whole in memory. Internal.
//
// Each decoder reads the whole image and answers true only when every row came out intact: a file
// whose header is fine but whose data is cut short or garbled answers false, so that checking a file
// and drawing it always agree. A decoder never writes anything to standard error.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace ui::detail {

// The most memory one decode may hold for a whole image at once: the formats and layouts that cannot
// stream their rows (an interlaced PNG, a progressive JPEG's coefficients, every format gdk-pixbuf
// decodes) are refused above it. The widget extension's whole budget is 30 MB, and the process with
// its libraries and fonts holds about 19 MB before it decodes anything.
inline constexpr std::size_t kWholeImageBudgetBytes = std::size_t{8} << 20;

// The longest side a decoder takes: the largest image surface cairo can draw into, and it bounds the
// memory of one row.
inline constexpr int kLargestImageSide = 32767;

// The stored orientation of an image, with the EXIF values (1 to 8): how the stored pixels must be
// turned to be seen upright.
enum class ImageOrientation : int {
    up = 1,             // as stored
    upMirrored = 2,     // mirrored left to right
    down = 3,           // turned by 180°
    downMirrored = 4,   // mirrored top to bottom
    leftMirrored = 5,   // mirrored along the top-left to bottom-right diagonal
    right = 6,          // turned by 90° clockwise
    rightMirrored = 7,  // mirrored along the other diagonal
    left = 8,           // turned by 90° counter-clockwise
};

// Whether the orientation swaps width and height.
constexpr bool swapsAxes(ImageOrientation orientation) {
    return static_cast<int>(orientation) >= static_cast<int>(ImageOrientation::leftMirrored);
}

struct PixelSize {
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const PixelSize&, const PixelSize&) = default;
};

// What a decoder found in the file's header: the stored size (before orientation) and orientation.
struct StoredImage {
    PixelSize size;
    ImageOrientation orientation = ImageOrientation::up;
};

// Where the rows go. A decoder calls `wantedSize` once, after the header; then `begin` once with the
// size the rows come at (a JPEG may come at a reduced scale, never below the wanted size unless the
// stored image is smaller); then `row` once for each row, top to bottom.
class RowSink {
public:
    virtual ~RowSink() = default;
    // The smallest size, in stored orientation, the rows may come at.
    virtual PixelSize wantedSize(const StoredImage& image) = 0;
    virtual void begin(PixelSize rows) = 0;
    // `rows.width` pixels of 8-bit RGBA, not premultiplied.
    virtual void row(const std::uint8_t* rgba) = 0;
};

// A PNG, rows streamed (an interlaced one decoded whole, within the budget). The orientation comes
// from its eXIf chunk when that precedes the image data.
bool decodePNG(std::FILE* file, RowSink& sink);

// A JPEG, decoded at the smallest of libjpeg's scales (n/8) that still gives the wanted size. The
// orientation comes from its EXIF segment.
bool decodeJPEG(std::FILE* file, RowSink& sink);

// Another raster format that gdk-pixbuf reads (GIF, BMP, TIFF; WebP and HEIC where a loader is
// installed), from the open regular file `fd`, decoded whole when its decoded size fits the budget.
// Vector formats and every other format are refused.
bool decodeOtherRaster(int fd, RowSink& sink);

// The orientation in an EXIF block (starting with "Exif\0\0"); `up` when there is none or it is
// unreadable.
ImageOrientation exifOrientation(const std::uint8_t* data, std::size_t size);

}  // namespace ui::detail
