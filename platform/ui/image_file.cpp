#include "platform/ui/image_file.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>
#include <system_error>

#include "platform/foundation/bundle.hpp"

namespace ui {

std::optional<ImageFile> ImageFile::open(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    // Reads the header only: enough to know the format and the size without decoding the pixels.
    int width = 0;
    int height = 0;
    if (gdk_pixbuf_get_file_info(path.c_str(), &width, &height) == nullptr || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return ImageFile(path, Size{static_cast<double>(width), static_cast<double>(height)});
}

std::optional<ImageFile> ImageFile::asset(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) {
        return std::nullopt;  // a name, not a path: nothing outside the asset folder
    }
    return open(foundation::Bundle::main().resourcePath() / "Assets" / (std::string(name) + ".png"));
}

}  // namespace ui
