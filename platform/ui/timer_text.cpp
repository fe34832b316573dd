/*
 * Turns a timer's interval, options and an instant into the text it shows: timerText clamps the
 * instant into the interval and takes the elapsed or remaining seconds, and formatTimerSeconds
 * renders those seconds.
 */
#include "platform/ui/timer_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

std::string formatTimerSeconds(std::int64_t seconds, bool showsHours) {
    seconds = std::max<std::int64_t>(seconds, 0);
    char buffer[48];
    // Example: 3725 seconds give "1:02:05" when hours are shown, and "62:05" when they are not.
    if (showsHours && seconds >= 3600) {
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    } else {
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    }
    return buffer;
}

std::string timerText(const TimerInterval& interval, const TimerOptions& options, foundation::Date now) {
    const double start = interval.start.timeIntervalSince1970();
    const double end = std::max(start, interval.end.timeIntervalSince1970());
    double at = now.timeIntervalSince1970();
    if (options.pauseTime) {
        at = std::min(at, options.pauseTime->timeIntervalSince1970());
    }
    // A non-finite instant or bound shows zero instead of going through the clamp and the integer
    // cast.
    if (!std::isfinite(at) || !std::isfinite(start) || !std::isfinite(end)) {
        return formatTimerSeconds(0, options.showsHours);
    }
    // Example: counting down from 100 to 160 at 130.7 gives 29.3, floored to 29, so the text is
    // "0:29".
    at = std::clamp(at, start, end);
    const double shown = options.countsDown ? end - at : at - start;
    // Clamped so that a far-away date cannot overflow the conversion.
    const double whole = std::min(std::floor(shown), 9.0e15);
    return formatTimerSeconds(static_cast<std::int64_t>(whole), options.showsHours);
}

}  // namespace ui
