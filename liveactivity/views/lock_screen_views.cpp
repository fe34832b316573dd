#include "liveactivity/views/lock_screen_views.hpp"

#include <utility>

#include "liveactivity/model/hex_color.hpp"
#include "liveactivity/views/activity_buttons.hpp"
#include "liveactivity/views/book_info_views.hpp"
#include "liveactivity/views/countdown_blocks.hpp"

namespace tarn {
namespace {

BookInfoView bookInfo(const ActivityState& data) {
    return BookInfoView(data.series().cover, data.series().title, data.translation);
}

// The two rewards views differ only in this one flag, given to the rewards block and the buttons.
ui::View rewardsCard(const ActivityState& data, bool timeIsOver) {
    return lockScreenCard(BookInfoRewardsView(data.series().cover, data.rewardsTranslation,
                                              data.series().nextReleaseTs, timeIsOver, /*isExpandedView=*/false),
                          rewardsLogo(), buttonsViewIfComplete(data, timeIsOver));
}

}  // namespace

ui::View lockScreenCard(ui::View left, ui::View right, std::optional<ui::View> buttons) {
    using namespace ui;
    // The two spacers share the height the content leaves free: the content sits in the middle.
    return VStack(HorizontalAlignment::center, 4,
                  {
                      Spacer(),
                      HStack(VerticalAlignment::top, std::nullopt, {std::move(left), std::move(right)}),
                      buttons,
                      Spacer(),
                  })
        .padding(Edge::horizontal, 11)
        .frame(FlexibleFrame{.maxWidth = infinity, .minHeight = 100, .alignment = Alignment::leading})
        .background(colorFromHex("#1B1B1C"), Edge::all);
}

ui::View LockScreenView::body() const {
    return lockScreenCard(bookInfo(data_), CountdownView(data_.series().nextReleaseTs, data_.translation),
                          buttonsViewIfComplete(data_, /*timeIsOver=*/false));
}

ui::View LockScreenViewUnlocked::body() const {
    return lockScreenCard(bookInfo(data_), CountdownViewUnlocked(data_.translation),
                          unlockedButtonViewIfPresent(data_));
}

ui::View LockScreenRewardsView::body() const { return rewardsCard(data_, /*timeIsOver=*/false); }

ui::View LockScreenRewardsTimeIsOverView::body() const { return rewardsCard(data_, /*timeIsOver=*/true); }

}  // namespace tarn
