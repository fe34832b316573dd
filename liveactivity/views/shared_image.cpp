#include "liveactivity/views/shared_image.hpp"

#include <optional>
#include <utility>

#include "liveactivity/model/app_group.hpp"
#include "liveactivity/views/system_version.hpp"
#include "platform/foundation/files/file_manager.hpp"
#include "platform/foundation/network/url.hpp"
#include "platform/ui/image_file.hpp"

namespace tarn {
namespace {

constexpr const char* kLogoAssetName = "quorvia_logo";

// The cover file, or nothing when it cannot be shown. Looked up anew at every evaluation, so a file
// the cover cache replaced shows its new picture at the next rebuild.
std::optional<ui::ImageFile> coverFile(const std::string& imageName) {
    if (!isIOS16_2OrLater()) {
        return std::nullopt;
    }
    const auto& fileManager = foundation::FileManager::defaultManager();
    const auto container = fileManager.containerURLForSecurityApplicationGroupIdentifier(appGroupIdentifier());
    if (!container) {
        return std::nullopt;
    }
    // The name comes from the script's document: only a plain file in the container's root is a
    // cover (that is where the cover cache writes them), so "../x" or "a/b" cannot reach any other
    // file. The empty name, the container itself, is no image either way.
    if (!foundation::isSafePlainFileName(imageName)) {
        return std::nullopt;
    }
    return ui::ImageFile::open(container->appendingPathComponent(imageName).path());
}

}  // namespace

SharedImage::SharedImage(std::string imageName, double frameWidth, double frameHeight, double corner)
    : imageName_(std::move(imageName)), width(frameWidth), height(frameHeight), cornerRadius(corner) {}

ui::View SharedImage::body() const {
    using namespace ui;
    const auto file = coverFile(imageName_);
    // Cover and logo get the same modifiers: the logo has no size of its own and the layout around
    // the cover never moves.
    const View image = file ? Image(*file) : Image(kLogoAssetName);
    return image.resizable(EdgeInsets{}, ResizingMode::stretch)
        .aspectRatio(std::nullopt, ContentMode::fill)
        .frame(FixedFrame{.width = width, .height = height, .alignment = Alignment::center})
        .clipShape(
            RoundedRectangle{.cornerSize = {cornerRadius, cornerRadius}, .style = RoundedCornerStyle::continuous},
            FillStyle{});
}

}  // namespace tarn
