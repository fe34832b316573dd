#include "platform/ui/image_file.hpp"

#include <string>

#include "platform/foundation/files/bundle.hpp"
#include "platform/ui/image_decoding.hpp"

namespace ui {

std::optional<ImageFile> ImageFile::open(const std::filesystem::path& path) {
    // Decided on the decoded image, not on its header: what opens here also draws.
    const auto size = detail::decodableImageSize(path);
    if (!size || size->width <= 0 || size->height <= 0) {
        return std::nullopt;
    }
    return ImageFile(path, *size);
}

std::optional<ImageFile> ImageFile::asset(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) {
        return std::nullopt;  // a name, not a path: nothing outside the asset folder
    }
    return open(foundation::Bundle::main().resourcePath() / "Assets" / (std::string(name) + ".png"));
}

}  // namespace ui
