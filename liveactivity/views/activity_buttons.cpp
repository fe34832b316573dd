/*
 * Builds the optional button views and the rewards logo from an activity document, each button
 * view only when its entries are present.
 */
#include "liveactivity/views/activity_buttons.hpp"

#include "liveactivity/views/button_views.hpp"

namespace tarn {

std::optional<ui::View> buttonsViewIfComplete(const ActivityState& data, bool timeIsOver) {
    // One button alone is no row: both entries, or no button view at all.
    if (!data.continueButton || !data.startAnotherStoryButton) {
        return std::nullopt;
    }
    return ui::View(ButtonsView(*data.continueButton, *data.startAnotherStoryButton, timeIsOver));
}

std::optional<ui::View> unlockedButtonViewIfPresent(const ActivityState& data) {
    if (!data.unlockedButton) {
        return std::nullopt;
    }
    return ui::View(UnlockedButtonView(*data.unlockedButton));
}

ui::View rewardsLogo() {
    using namespace ui;
    // The image stretches to fill whatever aspect it is given, then is fixed to 20 by 22 points
    // and centred in that frame.
    return Image("quorvia_logo")
        .resizable(EdgeInsets{}, ResizingMode::stretch)
        .aspectRatio(std::nullopt, ContentMode::fill)
        .frame(FixedFrame{.width = 20, .height = 22, .alignment = Alignment::center});
}

}  // namespace tarn
