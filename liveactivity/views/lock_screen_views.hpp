#pragma once
// The four lock-screen presentations of a Live Activity, one per situation: countdown running,
// chapter unlocked, rewards running, rewards time over. Each takes the whole decoded document and
// lays out the same dark card: a top row of two blocks and, under it, the button view when the
// document carries its entries. None of them looks at the document's `type`: which view is shown
// when is the widget extension's choice.

#include <optional>
#include <utility>

#include "liveactivity/model/activity_state.hpp"
#include "liveactivity/views/document_view.hpp"
#include "platform/ui/view.hpp"

namespace tarn {

// The card: `left` and `right` side by side at the top, `buttons` under them, vertically centred in
// a rectangle of "#1B1B1C" that spans the width offered and is at least 100 points tall.
ui::View lockScreenCard(ui::View left, ui::View right, std::optional<ui::View> buttons);

// Book info, the countdown to the unlock, the two buttons.
class LockScreenView : public DocumentView {
public:
    using DocumentView::DocumentView;
    ui::View body() const;
};

// Book info, the unlocked texts, the unlocked button.
class LockScreenViewUnlocked : public DocumentView {
public:
    using DocumentView::DocumentView;
    ui::View body() const;
};

// The rewards block with its countdown, the logo, the two buttons.
class LockScreenRewardsView : public DocumentView {
public:
    using DocumentView::DocumentView;
    ui::View body() const;
};

// As `LockScreenRewardsView`, with the time-over look in the rewards block and the buttons.
class LockScreenRewardsTimeIsOverView : public DocumentView {
public:
    using DocumentView::DocumentView;
    ui::View body() const;
};

}  // namespace tarn
