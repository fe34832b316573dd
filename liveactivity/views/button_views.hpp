#pragma once
// Deep-link buttons built from the button entries of an activity document: the row of two under a
// countdown, and the single button shown once the chapter is unlocked. A `link` that gives no URL
// puts the red "Invalid URL" notice in that button's place. Both draw nothing below iOS 16.2.

#include <string>

#include "liveactivity/model/activity_state.hpp"
#include "platform/ui/view.hpp"

namespace tarn {

// The label of a button of the row: `finish_label` once the time is over and the entry has one (even
// an empty one), else `label`.
const std::string& buttonLabel(const ButtonEntry& entry, bool timeIsOver);

// Left the continue button (primary), right the start-another-story button (secondary), sharing the
// row evenly.
class ButtonsView {
public:
    ButtonsView(ButtonEntry continueButton, ButtonEntry startAnotherStoryButton, bool timeIsOver);

    ui::View body() const;

private:
    ButtonEntry continueButton_;
    ButtonEntry startAnotherStoryButton_;
    bool timeIsOver_;
};

// One primary button that always shows its `label`.
class UnlockedButtonView {
public:
    explicit UnlockedButtonView(ButtonEntry buttonConfig);

    ui::View body() const;

private:
    ButtonEntry buttonConfig_;
};

}  // namespace tarn
