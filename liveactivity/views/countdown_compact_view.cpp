#include "liveactivity/views/countdown_compact_view.hpp"

#include <algorithm>

#include "liveactivity/model/hex_color.hpp"
#include "liveactivity/model/time_helpers.hpp"
#include "liveactivity/views/system_version.hpp"

namespace tarn {

CountdownCompactView::CountdownCompactView(std::int64_t end)
    : endTimestamp(end), countdownColor(colorFromHex("#22B870")) {}

std::optional<ui::AnyView> CountdownCompactView::body() const {
    using namespace ui;
    if (!isIOS16_2OrLater()) {
        return std::nullopt;
    }
    const foundation::Date start = foundation::Date::now();
    // A timer range may not run backwards: an end in the past becomes the start, so the timer shows
    // no time left instead of an interval the framework refuses.
    const std::int64_t seconds = std::max<std::int64_t>(secondsUntil(endTimestamp), 0);
    const foundation::Date end(start.timeIntervalSince1970() + static_cast<double>(seconds));
    return Text(TimerInterval{start, end}, TimerOptions{.pauseTime = std::nullopt, .countsDown = true, .showsHours = true})
        .font(Font::system(fontSize, Font::Weight::bold))
        .foregroundColor(countdownColor)
        .monospacedDigit()
        .multilineTextAlignment(TextAlignment::trailing)
        .frame(FixedFrame{.width = frameWidth, .alignment = Alignment::center});
}

}  // namespace tarn
