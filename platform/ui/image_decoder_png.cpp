// PNG with libpng's row interface: one row in memory at a time, so a 12,000 × 12,000 cover costs a few
// hundred kilobytes instead of half a gigabyte.
#include <png.h>

#include <vector>

#include "platform/ui/image_decoders.hpp"

namespace ui::detail {
namespace {

// libpng's default handlers print to standard error; these stay silent. An error leaves by longjmp.
void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

// Chunks that cannot change the pixels: libpng would keep their (decompressed) content until the end.
constexpr png_byte kIgnoredChunks[] = "iCCP\0iTXt\0sPLT\0tEXt\0zTXt";

struct Reading {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_byte> rows;  // one row, or the whole image when it is interlaced
    std::vector<png_bytep> rowPointers;
};

// Everything that can longjmp happens here, with `reading` owned by the caller, so that a jump skips
// no destructor and changes no local.
bool readImage(Reading& reading, std::FILE* file, RowSink& sink) {
    png_structp png = reading.png;
    png_infop info = reading.info;
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, file);
    png_set_user_limits(png, kLargestImageSide, kLargestImageSide);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, 5);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    StoredImage stored{{static_cast<int>(width), static_cast<int>(height)}, ImageOrientation::up};
    png_bytep exif = nullptr;
    png_uint_32 exifSize = 0;
    if (png_get_eXIf_1(png, info, &exifSize, &exif) != 0 && exif != nullptr) {
        // The chunk holds the TIFF structure alone; the reader wants the block as a JPEG carries it.
        std::vector<std::uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
        block.insert(block.end(), exif, exif + exifSize);
        stored.orientation = exifOrientation(block.data(), block.size());
    }

    // Every layout becomes 8-bit RGBA: palettes and low bit depths expanded, transparency keys turned
    // into alpha, grey spread over the three colours, 16 bits scaled down, opaque alpha added.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != std::size_t{width} * 4) {
        return false;
    }

    sink.wantedSize(stored);
    sink.begin(stored.size);
    if (passes == 1) {
        reading.rows.resize(rowBytes);
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, reading.rows.data(), nullptr);
            sink.row(reading.rows.data());
        }
        return true;
    }
    // The passes of an interlaced image fill every row again and again: only the whole image can
    // hold them, so it must fit the budget.
    if (rowBytes * height > kWholeImageBudgetBytes) {
        return false;
    }
    reading.rows.resize(rowBytes * height);
    reading.rowPointers.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        reading.rowPointers[y] = reading.rows.data() + rowBytes * y;
    }
    png_read_image(png, reading.rowPointers.data());
    for (png_uint_32 y = 0; y < height; ++y) {
        sink.row(reading.rowPointers[y]);
    }
    return true;
}

}  // namespace

bool decodePNG(std::FILE* file, RowSink& sink) {
    Reading reading;
    reading.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (reading.png == nullptr) {
        return false;
    }
    reading.info = png_create_info_struct(reading.png);
    const bool decoded = reading.info != nullptr && readImage(reading, file, sink);
    png_destroy_read_struct(&reading.png, reading.info != nullptr ? &reading.info : nullptr, nullptr);
    return decoded;
}

}  // namespace ui::detail
