// The stored orientation of an image, read from its EXIF block with libexif.
#include <libexif/exif-data.h>

#include <limits>

#include "platform/ui/image_decoders.hpp"

namespace ui::detail {

ImageOrientation exifOrientation(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size == 0 || size > std::numeric_limits<unsigned int>::max()) {
        return ImageOrientation::up;
    }
    ExifData* exif = exif_data_new();
    if (exif == nullptr) {
        return ImageOrientation::up;
    }
    // Read the block as it is: libexif by default would add the tags it lacks.
    exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(exif, data, static_cast<unsigned int>(size));
    ImageOrientation orientation = ImageOrientation::up;
    // The orientation of the picture itself is in the first directory (the second is the thumbnail's).
    const ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry != nullptr && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data != nullptr &&
        entry->size >= 2) {
        const ExifShort value = exif_get_short(entry->data, exif_data_get_byte_order(exif));
        if (value >= 1 && value <= 8) {
            orientation = static_cast<ImageOrientation>(value);
        }
    }
    exif_data_unref(exif);
    return orientation;
}

}  // namespace ui::detail
