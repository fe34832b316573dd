/*
 * Builds each expanded island body by stacking shared blocks: the island's book-info block, the
 * countdown or unlocked texts, the rewards block with its logo, and the button helpers fed from
 * the stored document. The countdown blocks get the island's 4-point top padding instead of their
 * lock-screen defaults. Cover and logo use negative top padding to rise above their rows. The two
 * rewards views share one header row and differ in their time-over flag, stack spacing, spacers
 * and frame.
 */
#include "liveactivity/views/dynamic_island_expanded_views.hpp"

#include <utility>

#include "liveactivity/views/activity_buttons.hpp"
#include "liveactivity/views/book_info_views.hpp"
#include "liveactivity/views/countdown_blocks.hpp"
#include "liveactivity/views/shared_image.hpp"

namespace tarn {
namespace {

using namespace ui;

// The island's blocks sit closer under its rim than on the lock screen.
constexpr double kIslandCountdownTopPadding = 4;
// Cover and logo reach this far above their rows.
constexpr double kReachAboveRow = -15;

// Takes cover and title from the document's series and passes the whole translation keys; the
// constructor fixes the 13-point title.
DynamicIslandExpandedBookInfoView bookInfo(const ActivityState& data) {
    return DynamicIslandExpandedBookInfoView(data.series().cover, data.series().title, data.translation);
}

// Built by both rewards views, each with its own flag for the rewards block.
View rewardsHeaderRow(const ActivityState& data, bool timeIsOver) {
    // The rewards block gets isExpandedView true and the series' next release time as its
    // countdown end. The logo is lifted 15 points like the cover.
    return HStack(VerticalAlignment::top, std::nullopt,
                  {
                      BookInfoRewardsView(data.series().cover, data.rewardsTranslation, data.series().nextReleaseTs,
                                          timeIsOver, /*isExpandedView=*/true),
                      rewardsLogo().padding(Edge::top, kReachAboveRow),
                  });
}

}  // namespace

// ---- DynamicIslandExpandedBookInfoView ----

View DynamicIslandExpandedBookInfoView::body() const {
    // The cover is pulled up 15 points while the text column is pushed down 4, so the title starts
    // well below the cover's top edge.
    return HStack(VerticalAlignment::top, std::nullopt,
                  {
                      View(SharedImage(coverName(), coverWidth(), coverHeight())).padding(Edge::top, kReachAboveRow),
                      textColumn().padding(Edge::top, 4),
                  });
}

// ---- The four top-level views ----

View DynamicIslandExpandedView::body() const {
    // The rows have zero spacing; the trailing spacer takes the leftover height, so the content
    // sits at the top of the island.
    return VStack(HorizontalAlignment::center, 0,
                  {
                      HStack(VerticalAlignment::top, std::nullopt,
                             {
                                 bookInfo(data_),
                                 CountdownView(data_.series().nextReleaseTs, data_.translation,
                                               kIslandCountdownTopPadding),
                             }),
                      buttonsViewIfComplete(data_, /*timeIsOver=*/false),
                      Spacer(),
                  });
}

View DynamicIslandExpandedUnlocked::body() const {
    // This is the running view's skeleton, with the unlocked texts in place of the timer and the
    // single unlocked button instead of the pair.
    return VStack(HorizontalAlignment::center, 0,
                  {
                      HStack(VerticalAlignment::top, std::nullopt,
                             {
                                 bookInfo(data_),
                                 CountdownViewUnlocked(data_.translation, kIslandCountdownTopPadding),
                             }),
                      unlockedButtonViewIfPresent(data_),
                      Spacer(),
                  });
}

View RewardsDynamicIslandExpandedView::body() const {
    // Spacers above and below centre the rows vertically inside the frame of at least 100 points,
    // and 4 points separate the rows.
    return VStack(HorizontalAlignment::center, 4,
                  {
                      Spacer(),
                      rewardsHeaderRow(data_, /*timeIsOver=*/false),
                      buttonsViewIfComplete(data_, /*timeIsOver=*/false),
                      Spacer(),
                  })
        .padding(Edge::horizontal, 8)
        .frame(FlexibleFrame{.maxWidth = infinity, .minHeight = 100, .alignment = Alignment::leading});
}

// Passes true to both the header row and the buttons helper, so the rewards block shows its
// time-over title and "00:00".
View RewardsDynamicIslandExpandedTimeIsOverView::body() const {
    // Unlike the running view: no spacer above the row, no stack spacing, no frame.
    return VStack(HorizontalAlignment::center, 0,
                  {
                      rewardsHeaderRow(data_, /*timeIsOver=*/true),
                      buttonsViewIfComplete(data_, /*timeIsOver=*/true),
                      Spacer(),
                  })
        .padding(Edge::horizontal, 8);
}

}  // namespace tarn
