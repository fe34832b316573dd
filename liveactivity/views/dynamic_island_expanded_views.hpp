#pragma once
// The expanded Dynamic Island presentations of a Live Activity: countdown running, chapter
// unlocked, rewards running, rewards time over, and the island's own book-info block. Each
// top-level view takes the whole decoded document; none looks at its `type` or at the clock. Which
// one is shown where in the island is the widget extension's choice.

#include <string>
#include <utility>

#include "liveactivity/model/activity_state.hpp"
#include "liveactivity/views/book_info_views.hpp"
#include "liveactivity/views/document_view.hpp"
#include "platform/ui/view.hpp"

namespace tarn {

// Cover, series title and chapter label, with a 13-point title; the cover reaches 15 points
// above the row into the island's rim.
class DynamicIslandExpandedBookInfoView : public TitledBookInfo {
public:
    DynamicIslandExpandedBookInfoView(std::string coverName, std::string seriesName, TranslationKeys translation)
        : TitledBookInfo(std::move(coverName), std::move(seriesName), std::move(translation), 13) {}

    ui::View body() const;
};

// Book info and the countdown to the unlock, the two buttons under them.
class DynamicIslandExpandedView : public DocumentView {
public:
    using DocumentView::DocumentView;
    ui::View body() const;
};

// Book info and the unlocked texts, the unlocked button under them.
class DynamicIslandExpandedUnlocked : public DocumentView {
public:
    using DocumentView::DocumentView;
    ui::View body() const;
};

// The rewards row (rewards block and logo) and the two buttons, centred in at least 100 points.
class RewardsDynamicIslandExpandedView : public DocumentView {
public:
    using DocumentView::DocumentView;
    ui::View body() const;
};

// The rewards row and the two buttons with the time-over look, from the top of the island.
class RewardsDynamicIslandExpandedTimeIsOverView : public DocumentView {
public:
    using DocumentView::DocumentView;
    ui::View body() const;
};

}  // namespace tarn
