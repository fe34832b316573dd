// JPEG with libjpeg, at a reduced scale when the drawing is small: a sequential 6000 × 4000 photo drawn
// as a cover is decoded at 1/8 of its size, a few rows at a time.
// jpeglib.h needs size_t and FILE declared before it, and jerror.h needs jpeglib.h.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/ui/image_decoders.hpp"

namespace ui::detail {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;  // first, so that libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf exit;
};

[[noreturn]] void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->exit, 1);
}

// libjpeg decodes on over missing or garbled data, filling in grey, and only warns: those warnings
// mean the picture is damaged. The others (extra bytes between markers, an unknown JFIF revision) do
// not touch the pixels.
void onMessage(j_common_ptr info, int level) {
    if (level >= 0) {
        return;  // trace messages
    }
    switch (info->err->msg_code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:
            onError(info);
        default:
            return;
    }
}

void silent(j_common_ptr) {}

// The memory libjpeg holds for the whole image's coefficients when the file has several scans
// (progressive, or components in separate scans): they are all read before the first row comes out.
std::size_t wholeImageCoefficientBytes(const jpeg_decompress_struct& info) {
    std::size_t bytes = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& component = info.comp_info[i];
        const auto roundUp = [](std::size_t value, std::size_t multiple) {
            return (value + multiple - 1) / multiple * multiple;
        };
        bytes += roundUp(component.width_in_blocks, static_cast<std::size_t>(component.h_samp_factor)) *
                 roundUp(component.height_in_blocks, static_cast<std::size_t>(component.v_samp_factor)) * DCTSIZE2 *
                 sizeof(JCOEF);
    }
    return bytes;
}

ImageOrientation orientationOf(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 &&
            std::memcmp(marker->data, "Exif\0\0", 6) == 0) {
            return exifOrientation(marker->data, marker->data_length);
        }
    }
    return ImageOrientation::up;
}

// The smallest scale n/8 whose output is at least `wanted` (the full size when none is).
void chooseScale(jpeg_decompress_struct& info, PixelSize wanted) {
    info.scale_denom = 8;
    for (unsigned int n = 1; n <= 8; ++n) {
        info.scale_num = n;
        jpeg_calc_output_dimensions(&info);
        if (static_cast<int>(info.output_width) >= wanted.width &&
            static_cast<int>(info.output_height) >= wanted.height) {
            return;
        }
    }
}

// CMYK rows into RGBA, in place (4 bytes a pixel either way). Adobe's files store the inks inverted.
void cmykToRGBA(std::uint8_t* row, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, row += 4) {
        const unsigned c = row[0], m = row[1], y = row[2], k = row[3];
        if (inverted) {
            row[0] = static_cast<std::uint8_t>(c * k / 255);
            row[1] = static_cast<std::uint8_t>(m * k / 255);
            row[2] = static_cast<std::uint8_t>(y * k / 255);
        } else {
            row[0] = static_cast<std::uint8_t>((255 - c) * (255 - k) / 255);
            row[1] = static_cast<std::uint8_t>((255 - m) * (255 - k) / 255);
            row[2] = static_cast<std::uint8_t>((255 - y) * (255 - k) / 255);
        }
        row[3] = 255;
    }
}

struct Reading {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    std::vector<std::uint8_t> row;
};

// Everything that can longjmp happens here, with `reading` owned by the caller, so that a jump skips
// no destructor and changes no local.
bool readImage(Reading& reading, std::FILE* file, RowSink& sink) {
    jpeg_decompress_struct& info = reading.info;
    if (setjmp(reading.errors.exit)) {
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    if (info.image_width > static_cast<JDIMENSION>(kLargestImageSide) ||
        info.image_height > static_cast<JDIMENSION>(kLargestImageSide)) {
        return false;
    }
    if (jpeg_has_multiple_scans(&info) && wholeImageCoefficientBytes(info) > kWholeImageBudgetBytes) {
        return false;
    }
    const StoredImage stored{{static_cast<int>(info.image_width), static_cast<int>(info.image_height)},
                             orientationOf(info)};
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    chooseScale(info, sink.wantedSize(stored));
    if (!jpeg_start_decompress(&info) || info.output_components != 4) {
        return false;
    }
    sink.begin({static_cast<int>(info.output_width), static_cast<int>(info.output_height)});
    reading.row.resize(static_cast<std::size_t>(info.output_width) * 4);
    JSAMPROW rows[1] = {reading.row.data()};
    while (info.output_scanline < info.output_height) {
        if (jpeg_read_scanlines(&info, rows, 1) != 1) {
            return false;
        }
        if (cmyk) {
            cmykToRGBA(reading.row.data(), info.output_width, info.saw_Adobe_marker);
        }
        sink.row(reading.row.data());
    }
    // Every row is in; what follows the last scan (normally just the end marker) is not read.
    return true;
}

}  // namespace

bool decodeJPEG(std::FILE* file, RowSink& sink) {
    Reading reading;
    reading.info.err = jpeg_std_error(&reading.errors.base);
    reading.errors.base.error_exit = onError;
    reading.errors.base.emit_message = onMessage;
    reading.errors.base.output_message = silent;
    const bool decoded = readImage(reading, file, sink);
    jpeg_destroy_decompress(&reading.info);  // nothing to free when it was never created
    return decoded;
}

}  // namespace ui::detail
