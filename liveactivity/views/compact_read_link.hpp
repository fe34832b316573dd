#pragma once
// The compact Dynamic Island views of an unlocked chapter: a green link, labelled with the `read`
// text, that opens the continue button's deep link; the red "Invalid URL" text when there is no
// button or its link gives no URL. The two views differ only in the size of the label.

#include <optional>

#include "liveactivity/model/activity_state.hpp"
#include "platform/ui/view.hpp"

namespace tarn {

struct CountdownCompactViewUnlocked {
    CountdownCompactViewUnlocked(TranslationKeys translation, std::optional<ButtonEntry> continueButton);

    const TranslationKeys translation;         // only `read` is shown
    std::optional<ButtonEntry> continueButton;  // may be replaced; only `link` is used

    // Nothing below iOS 16.2; from it on never empty.
    std::optional<ui::AnyView> body() const;
};

struct RewardsCountdownCompactViewUnlocked {
    RewardsCountdownCompactViewUnlocked(TranslationKeys translation, std::optional<ButtonEntry> continueButton);

    const TranslationKeys translation;
    std::optional<ButtonEntry> continueButton;

    std::optional<ui::AnyView> body() const;
};

}  // namespace tarn
