/*
 * Turns each presentation's view into a PNG. regionSize measures the view to choose a canvas,
 * inRegion places the view on that canvas, and renderActivity renders at kPictureScale and writes
 * the file. regionSize and inRegion must apply the expanded margins alike, or the measured height
 * would not fit the drawn content.
 */
#include "widget/render_activity.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/foundation/network/url.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/render.hpp"

namespace tarn::widget {

namespace {

constexpr double kLockScreenWidth = 360;
constexpr double kExpandedWidth = 370;
constexpr double kMaximumHeight = 160;
constexpr double kCompactHeight = 36;
constexpr double kCompactMinimumWidth = 36;
constexpr double kCompactMaximumWidth = 120;

}  // namespace

ui::View withExpandedContentMargins(const ui::View& content) {
    return content.padding(ui::Edge::horizontal | ui::Edge::bottom, kExpandedContentMargin)
        .padding(ui::Edge::top, kExpandedContentMargin + kExpandedRaisedContent);
}

ui::Size regionSize(Presentation presentation, const ui::View& content) {
    switch (presentation) {
        case Presentation::lockScreen:
        case Presentation::expanded: {
            const bool lockScreen = presentation == Presentation::lockScreen;
            const double width = lockScreen ? kLockScreenWidth : kExpandedWidth;
            // The expanded content is measured with its margins, as inRegion draws it, so its
            // height includes 12 points below and 27 above: content 80 points high asks for 119.
            const ui::View shown = lockScreen ? content : withExpandedContentMargins(content);
            const double wanted = ui::sizeThatFits(shown, {.width = width, .height = kMaximumHeight}).height;
            // Rounded up, then held between 36 and 160: a wanted 100.2 gives 101, 20 gives 36 and
            // 200 gives 160.
            return {width, std::clamp(std::ceil(wanted), kCompactHeight, kMaximumHeight)};
        }
        case Presentation::compactLeading:
        case Presentation::compactTrailing: {
            // The width is left open so that the content reports its natural width; 47.3 becomes
            // 48, and an empty view's 0 becomes 36.
            const double wanted =
                ui::sizeThatFits(content, {.width = std::nullopt, .height = kCompactHeight}).width;
            // Whole points, so that the picture has no half-covered column at its edge.
            return {std::clamp(std::ceil(wanted), kCompactMinimumWidth, kCompactMaximumWidth),
                    kCompactHeight};
        }
    }
    return {};
}

ui::View inRegion(Presentation presentation, const ui::View& content) {
    if (presentation == Presentation::lockScreen) {
        return content;
    }
    const ui::View inset =
        presentation == Presentation::expanded ? withExpandedContentMargins(content) : content;
    // The flexible frame stretches the content over the whole canvas, so the black background
    // fills the region and not just the content's own bounds.
    return inset.frame(ui::FlexibleFrame{.maxWidth = ui::infinity, .maxHeight = ui::infinity})
        .background(ui::Color::black());
}

std::filesystem::path picturePath(const std::filesystem::path& folder, std::string_view id,
                                  Presentation presentation) {
    return folder / (std::string(id) + "-" + std::string(name(presentation)) + ".png");
}

foundation::Result<std::vector<std::filesystem::path>> renderActivity(std::string_view id,
                                                                      const ActivityState& state,
                                                                      const std::filesystem::path& folder,
                                                                      foundation::Date now) {
    // The id comes from the store or from a file name: it must not lead the picture out of the folder.
    if (!foundation::isSafePlainFileName(id)) {
        return foundation::Error{"\"" + std::string(id) + "\" cannot name a picture file"};
    }
    const ActivitySituation situation = situationOf(state, now);
    std::vector<std::filesystem::path> paths;
    for (const Presentation presentation : kAllPresentations) {
        const ui::View content = presentationView(state, situation, presentation);
        const ui::Size canvas = regionSize(presentation, content);
        const ui::PixelBuffer pixels =
            ui::render(inRegion(presentation, content), canvas, ui::RenderOptions{.scale = kPictureScale});
        auto path = picturePath(folder, id, presentation);
        // A failed write returns its error at once. Pictures already written stay in the folder,
        // and the later presentations are not drawn.
        TRY(pixels.writePNG(path));
        paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace tarn::widget
