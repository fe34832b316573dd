#pragma once
// The time side of an activity: the countdown to the next chapter, the rewards countdown, and the
// unlocked block that replaces the countdown once the chapter is out. Each is an immutable value;
// only `topPadding` may be changed on a copy before the view is shown. The embedding view decides
// which to show and passes the activity's texts.

#include <cstdint>
#include <optional>

#include "liveactivity/model/activity_state.hpp"
#include "platform/foundation/core/date.hpp"
#include "platform/ui/color/color.hpp"
#include "platform/ui/view.hpp"

namespace tarn {

// The interval of a live timer that counts down from `now` to the unlock time `endTimestamp` (Unix
// milliseconds): it ends `secondsUntil(endTimestamp)` whole seconds after `now`. An unlock time
// already past gives an interval that ends at its start, so the timer shows zero; it never counts up
// from an inverted interval.
ui::TimerInterval countdownInterval(foundation::Date now, std::int64_t endTimestamp);

// While the next chapter is locked: the `next_chapter_in` label above a live timer. Draws nothing
// below iOS 16.2.
class CountdownView {
public:
    CountdownView(std::int64_t endTimestamp, TranslationKeys translation, double topPadding = 12);

    ui::View body() const;

    double topPadding;

private:
    std::int64_t endTimestamp_;
    TranslationKeys translation_;
    double nextChapterFontSize_ = 13;
    double countdownFontSize_ = 30;
    ui::Color nextChapterColor_;
    ui::Color countdownColor_;
};

// A rewards activity's title beside a live timer to the end of the rewards period, or, once it is
// over, `rewards_time_over` beside "00:00". Draws nothing below iOS 16.2 or without rewards texts.
class RewardsCountdownView {
public:
    RewardsCountdownView(std::optional<RewardsTranslationKeys> translation, std::int64_t endTimestamp, bool timeIsOver,
                         double topPadding = 0);

    ui::View body() const;

    double topPadding;

private:
    std::optional<RewardsTranslationKeys> translation_;
    std::int64_t endTimestamp_;
    bool timeIsOver_;
    double timerTitleFontSize_ = 16;
    double countdownFontSize_ = 30;
    ui::Color timerTitleColor_;
    ui::Color countdownColor_;
};

// Once the chapter is unlocked: the `next_chapter` label above the `unlocked` text. Drawn on every
// system version.
class CountdownViewUnlocked {
public:
    explicit CountdownViewUnlocked(TranslationKeys translation, double topPadding = 12);

    ui::View body() const;

    double topPadding;

private:
    TranslationKeys translation_;
    double nextChapterFontSize_ = 13;
    double unlockedFontSize_ = 30;
    ui::Color nextChapterColor_;
    ui::Color unlockedColor_;
};

}  // namespace tarn
