/*
 * Writes the test images as real files through libpng, libjpeg and gdk-pixbuf, each filled by
 * colourAt with four quadrant colours, and finds or damages the bytes inside the written files.
 * PNG rows are built one at a time into a single reused buffer and handed to libpng, so memory
 * stays at one row whatever the height. The offset finders walk a file's chunk or segment headers,
 * and the damage functions then cut or overwrite the file at such an offset.
 */
#include "tests/support/image_fixtures.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tarn::testing {
namespace {

// Splits at the integer halves, so an odd size gives the right and bottom quadrants the extra
// pixel: with width 5, x 0 and 1 are left and x 2 to 4 are right.
RGBA colourAt(const Quadrants& colours, int x, int y, int width, int height) {
    const bool left = x < width / 2;
    if (y < height / 2) {
        return left ? colours.topLeft : colours.topRight;
    }
    return left ? colours.bottomLeft : colours.bottomRight;
}

// Integer average, truncated: kRed (255, 0, 0) gives 85 and kYellow gives 510 / 3 = 170.
std::uint8_t grey(RGBA colour) {
    return static_cast<std::uint8_t>((colour.red + colour.green + colour.blue) / 3);
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads `count` bytes (at most four) from `at` as one unsigned number, first byte highest: 00 00
// 00 0D gives 13.
std::uint32_t bigEndian(const std::string& bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// Keeps the handles outside writePNGRows, so that when libpng jumps back out on an error,
// writeQuadrantPNG can still destroy the structs and close the file; `row` holds one row at a
// time.
struct PNGWriting {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_byte> row;
};

// The pixels of row `y` in the layout's own bytes.
void fillRow(PNGWriting& writing, const Quadrants& colours, PNGLayout layout, int y, int width, int height) {
    // Fills `row` from its start; writePNGRows sized it to the layout's bytes per pixel times
    // `width`.
    png_byte* out = writing.row.data();
    for (int x = 0; x < width; ++x) {
        const RGBA c = colourAt(colours, x, y, width, height);
        switch (layout) {
            case PNGLayout::rgb8:
            case PNGLayout::rgb8Interlaced:
                *out++ = c.red;
                *out++ = c.green;
                *out++ = c.blue;
                break;
            case PNGLayout::rgba8:
                *out++ = c.red;
                *out++ = c.green;
                *out++ = c.blue;
                *out++ = c.alpha;
                break;
            case PNGLayout::rgba16:
                for (const std::uint8_t channel : {c.red, c.green, c.blue, c.alpha}) {
                    *out++ = channel;  // the 16-bit value channel · 257, big-endian
                    *out++ = channel;
                }
                break;
            case PNGLayout::gray8:
                *out++ = grey(c);
                break;
            case PNGLayout::grayAlpha8:
                *out++ = grey(c);
                *out++ = c.alpha;
                break;
            // Index 0 to 3 by quadrant, in the order writePNGRows puts the colours in the palette:
            // top left, top right, bottom left, bottom right.
            case PNGLayout::palette: {
                const bool left = x < width / 2;
                *out++ = static_cast<png_byte>((y < height / 2 ? 0 : 2) + (left ? 0 : 1));
                break;
            }
        }
    }
}

bool writePNGRows(PNGWriting& writing, int width, int height, const Quadrants& colours, PNGLayout layout) {
    png_structp png = writing.png;
    png_infop info = writing.info;
    // libpng long-jumps back here on any write error; the function then answers false, leaving the
    // cleanup to its caller.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, writing.file);
    // The lowest compression level and no row filter, so that very large images are cheap to
    // write.
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    // Start as 8-bit RGB at three bytes a pixel, which both RGB layouts keep; the other cases
    // override these.
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    std::size_t bytesPerPixel = 3;
    switch (layout) {
        case PNGLayout::rgb8:
        case PNGLayout::rgb8Interlaced:
            break;
        case PNGLayout::rgba8:
            colourType = PNG_COLOR_TYPE_RGBA;
            bytesPerPixel = 4;
            break;
        case PNGLayout::rgba16:
            colourType = PNG_COLOR_TYPE_RGBA;
            bitDepth = 16;
            bytesPerPixel = 8;
            break;
        case PNGLayout::gray8:
            colourType = PNG_COLOR_TYPE_GRAY;
            bytesPerPixel = 1;
            break;
        case PNGLayout::grayAlpha8:
            colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
            bytesPerPixel = 2;
            break;
        case PNGLayout::palette:
            colourType = PNG_COLOR_TYPE_PALETTE;
            bytesPerPixel = 1;
            break;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth, colourType,
                 layout == PNGLayout::rgb8Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A palette image needs its PLTE entries, and tRNS gives each of the four entries its own
    // alpha, so palette pixels keep their transparency.
    if (layout == PNGLayout::palette) {
        const std::array<RGBA, 4> entries = {colours.topLeft, colours.topRight, colours.bottomLeft,
                                             colours.bottomRight};
        std::array<png_color, 4> palette{};
        std::array<png_byte, 4> alpha{};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            palette[i] = {entries[i].red, entries[i].green, entries[i].blue};
            alpha[i] = entries[i].alpha;
        }
        png_set_PLTE(png, info, palette.data(), 4);
        png_set_tRNS(png, info, alpha.data(), 4, nullptr);
    }
    png_write_info(png, info);
    writing.row.resize(bytesPerPixel * static_cast<std::size_t>(width));
    // Seven passes for Adam7 and one otherwise; every pass is sent all rows, from which libpng
    // picks the pixels that pass needs.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            // The row is rebuilt each time because the buffer holds only one row and interlacing
            // asks for every row again on each pass.
            fillRow(writing, colours, layout, y, width, height);
            png_write_row(png, writing.row.data());
        }
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

// Matches what fillRow stored: grey layouts give the grey in all three channels, and layouts
// without alpha make it 255. For example, kYellow in gray8 comes back as (170, 170, 170, 255),
// while rgba8 and palette keep the colour whole.
RGBA storedColour(PNGLayout layout, RGBA colour) {
    if (layout == PNGLayout::gray8 || layout == PNGLayout::grayAlpha8) {
        const std::uint8_t g = grey(colour);
        return {g, g, g, layout == PNGLayout::gray8 ? std::uint8_t{255} : colour.alpha};
    }
    if (layout == PNGLayout::rgb8 || layout == PNGLayout::rgb8Interlaced) {
        colour.alpha = 255;
    }
    return colour;
}

bool writeQuadrantPNG(const std::filesystem::path& file, int width, int height, const Quadrants& colours,
                      PNGLayout layout) {
    PNGWriting writing;
    writing.file = std::fopen(file.c_str(), "wb");
    if (writing.file == nullptr) {
        return false;
    }
    writing.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // No info struct is made without a write struct; a null either way leaves `written` false
    // without any rows being written.
    writing.info = writing.png != nullptr ? png_create_info_struct(writing.png) : nullptr;
    const bool written = writing.info != nullptr && writePNGRows(writing, width, height, colours, layout);
    png_destroy_write_struct(&writing.png, &writing.info);
    // The file is closed whether or not the writing succeeded, and the result is true only when
    // both worked.
    return std::fclose(writing.file) == 0 && written;
}

bool writeQuadrantJPEG(const std::filesystem::path& file, int width, int height, const Quadrants& colours,
                       JPEGOptions options) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);  // a writer error ends the test program, with its message
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    // Three RGB channels, so each colour's alpha is dropped.
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE keeps the quantisation tables within baseline limits.
    jpeg_set_quality(&info, 95, TRUE);
    if (options.progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    if (options.exifOrientation) {
        // "Exif\0\0", a big-endian TIFF header, and a first directory with the one orientation entry.
        const auto value = static_cast<JOCTET>(*options.exifOrientation);
        const JOCTET exif[] = {'E',  'x',  'i', 'f', 0, 0, 'M', 'M', 0, 42,    0, 0, 0, 8,  // header, directory at 8
                               0,    1,                                                     // one entry
                               0x01, 0x12, 0,   3,   0, 0, 0,   1,   0, value, 0, 0,        // orientation, SHORT, 1
                               0,    0,    0,   0};                                         // no next directory
        // Written after jpeg_start_compress and before the first scanline, where libjpeg accepts
        // extra markers; JPEG_APP0 + 1 is the APP1 segment that EXIF uses.
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif, sizeof exif);
    }
    // One reused row of three bytes a pixel, passed to libjpeg a single scanline at a time.
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const RGBA c = colourAt(colours, x, y, width, height);
            row[static_cast<std::size_t>(x) * 3] = c.red;
            row[static_cast<std::size_t>(x) * 3 + 1] = c.green;
            row[static_cast<std::size_t>(x) * 3 + 2] = c.blue;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(out) == 0;
}

bool writeQuadrantsWithPixbuf(const std::filesystem::path& file, int width, int height, const Quadrants& colours,
                              const char* type) {
    // An RGB pixbuf without alpha, eight bits a channel, so alpha is dropped here too.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    if (pixbuf == nullptr) {
        return false;
    }
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const RGBA c = colourAt(colours, x, y, width, height);
            // Rows are addressed by the pixbuf's rowstride, which can be more than width × 3.
            guchar* p = pixels + static_cast<std::ptrdiff_t>(y) * stride + x * 3;
            p[0] = c.red;
            p[1] = c.green;
            p[2] = c.blue;
        }
    }
    const gboolean saved = gdk_pixbuf_save(pixbuf, file.c_str(), type, nullptr, nullptr);
    g_object_unref(pixbuf);
    return saved != FALSE;
}

bool writeOneRedPixelGIF(const std::filesystem::path& file) {
    // GIF89a, 1 × 1, a global table of red and black, the one pixel red (LZW: clear, 0, end).
    static constexpr unsigned char kGIF[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                             0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                                             0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(kGIF), sizeof kGIF);
    // True only when the file opened and the whole write succeeded.
    return static_cast<bool>(out);
}

std::size_t pngImageDataOffset(const std::filesystem::path& file) {
    const std::string bytes = readAll(file);
    // Skips the 8-byte PNG signature; each chunk is a 4-byte length, a 4-byte type, its data and a
    // 4-byte CRC, hence the step of length + 12 to the next one.
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t length = bigEndian(bytes, at, 4);
        if (bytes.compare(at + 4, 4, "IDAT") == 0) {
            // The data starts past the length and the type, at the chunk's start + 8.
            return at + 8;
        }
        at += std::size_t{length} + 12;
    }
    return 0;
}

std::size_t jpegScanDataOffset(const std::filesystem::path& file) {
    const std::string bytes = readAll(file);
    // Skips the 2-byte start-of-image marker and takes each segment to begin with a 0xFF byte and
    // its marker byte, followed by a length that counts its own two bytes.
    for (std::size_t at = 2; at + 4 <= bytes.size();) {
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        const std::uint32_t length = bigEndian(bytes, at + 2, 2);
        if (marker == 0xDA) {
            // The entropy-coded data follows the start-of-scan header: with that marker at 100 and
            // a length of 12, the data begins at 114.
            return at + 2 + length;
        }
        at += 2 + std::size_t{length};
    }
    return 0;
}

void truncateFile(const std::filesystem::path& file, std::uintmax_t keptBytes) {
    // A size beyond the file's end lengthens it instead; a failure throws
    // std::filesystem::filesystem_error.
    std::filesystem::resize_file(file, keptBytes);
}

void overwriteBytes(const std::filesystem::path& file, std::size_t offset, std::string_view bytes) {
    // Opening for both reading and writing keeps the existing content rather than truncating it,
    // and needs the file to exist; a failure is not reported.
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(static_cast<std::streamoff>(offset));
    io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tarn::testing
