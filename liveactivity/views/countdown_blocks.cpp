#include "liveactivity/views/countdown_blocks.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "liveactivity/model/hex_color.hpp"
#include "liveactivity/model/time_helpers.hpp"
#include "liveactivity/views/system_version.hpp"
#include "liveactivity/views/text_style.hpp"

namespace tarn {
namespace {

using ui::Font;

// A row that pushes its one text to the trailing edge of the space it is given.
ui::View labelRow(ui::View text) {
    return ui::HStack(ui::VerticalAlignment::center, std::nullopt, {ui::Spacer(), std::move(text)});
}

ui::View liveTimer(std::int64_t endTimestamp) {
    return ui::Text(countdownInterval(foundation::Date::now(), endTimestamp),
                    ui::TimerOptions{.pauseTime = std::nullopt, .countsDown = true, .showsHours = true});
}

}  // namespace

ui::TimerInterval countdownInterval(foundation::Date now, std::int64_t endTimestamp) {
    // Whole seconds, the fraction dropped: the timer reaches zero at the unlock time or less than a
    // second before it. A past unlock time counts as zero seconds away.
    const std::int64_t seconds = std::max<std::int64_t>(0, secondsUntil(endTimestamp));
    return ui::TimerInterval{now, foundation::Date(now.timeIntervalSince1970() + static_cast<double>(seconds))};
}

// ---- CountdownView ----

CountdownView::CountdownView(std::int64_t endTimestamp, TranslationKeys translation, double padding)
    : topPadding(padding),
      endTimestamp_(endTimestamp),
      translation_(std::move(translation)),
      nextChapterColor_(colorFromHex("#ffffff").withOpacity(0.8)),
      countdownColor_(colorFromHex("#22B870")) {}

ui::View CountdownView::body() const {
    using namespace ui;
    if (!isIOS16_2OrLater()) {
        return EmptyView();
    }
    return VStack(HorizontalAlignment::center, std::nullopt,
                  {
                      labelRow(styledText(translation_.next_chapter_in, nextChapterFontSize_, Font::Weight::semibold,
                                          nextChapterColor_)),
                      styled(liveTimer(endTimestamp_), countdownFontSize_, Font::Weight::semibold, countdownColor_)
                          .monospacedDigit()
                          .multilineTextAlignment(TextAlignment::trailing),
                  })
        .padding(Edge::top, topPadding)
        .frame(FlexibleFrame{.minWidth = 0, .maxWidth = 150, .alignment = Alignment::leading});
}

// ---- RewardsCountdownView ----

RewardsCountdownView::RewardsCountdownView(std::optional<RewardsTranslationKeys> translation,
                                           std::int64_t endTimestamp, bool timeIsOver, double padding)
    : topPadding(padding),
      translation_(std::move(translation)),
      endTimestamp_(endTimestamp),
      timeIsOver_(timeIsOver),
      timerTitleColor_(colorFromHex("#ffffff")),
      countdownColor_(colorFromHex("#22B870")) {}

ui::View RewardsCountdownView::body() const {
    using namespace ui;
    if (!isIOS16_2OrLater() || !translation_) {
        return EmptyView();
    }
    // A document without the title it needs shows an empty title: the timer (or "00:00") keeps its
    // place, which tells the reader more than a block that vanishes.
    const std::string title =
        (timeIsOver_ ? translation_->rewards_time_over : translation_->rewards_remaining).value_or("");
    // Once the period is over no timer runs, so `endTimestamp` changes nothing that is drawn.
    const View value = timeIsOver_ ? Text(LocalizedStringKey("00:00")) : liveTimer(endTimestamp_);
    return HStack(VerticalAlignment::center, std::nullopt,
                  {
                      styledText(title, timerTitleFontSize_, Font::Weight::semibold, timerTitleColor_),
                      styled(value, countdownFontSize_, Font::Weight::semibold, countdownColor_)
                          .monospacedDigit()
                          .padding(Edge::leading, -4),
                  })
        .padding(Edge::top, topPadding)
        .frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::leading});
}

// ---- CountdownViewUnlocked ----

CountdownViewUnlocked::CountdownViewUnlocked(TranslationKeys translation, double padding)
    : topPadding(padding),
      translation_(std::move(translation)),
      nextChapterColor_(colorFromHex("#ffffff").withOpacity(0.8)),
      unlockedColor_(colorFromHex("#22B870")) {}

ui::View CountdownViewUnlocked::body() const {
    using namespace ui;
    return VStack(HorizontalAlignment::center, std::nullopt,
                  {
                      labelRow(styledText(translation_.next_chapter, nextChapterFontSize_, Font::Weight::semibold,
                                          nextChapterColor_)),
                      labelRow(styledText(translation_.unlocked, unlockedFontSize_, Font::Weight::semibold,
                                          unlockedColor_)),
                  })
        .padding(Edge::top, topPadding);
}

}  // namespace tarn
