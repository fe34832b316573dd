#pragma once
// The text of the framework's live timer (Text(timerInterval:...)) at one instant. The platform keeps
// such a text running by itself; here it is computed anew at every layout and drawing.

#include <cstdint>
#include <string>

#include "platform/foundation/core/date.hpp"
#include "platform/ui/view.hpp"

namespace ui {

// Whole seconds as the timer shows them: "H:MM:SS" from an hour up when hours are shown, else "M:SS"
// (minutes then run past 59); negative amounts show as zero.
std::string formatTimerSeconds(std::int64_t seconds, bool showsHours);

// The timer's text at `now`: counting down, the time left until the end (whole seconds, the fraction
// dropped); counting up, the time gone since the start. Before the start a countdown shows the whole
// interval, after the end it shows "0:00". A pause time stops the clock there. An end before the
// start is taken as the start, so the timer shows zero.
std::string timerText(const TimerInterval& interval, const TimerOptions& options, foundation::Date now);

}  // namespace ui
