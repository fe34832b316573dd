/*
 * Checks the countdown text that timerText builds from an interval, a set of options and a current
 * moment, using a table of cases run by one parameterized test. It also checks that a Text view
 * made from an interval reads the overridden clock when it is laid out. Each case fixes the start
 * and gives the end and the current moment as offsets from it, so only the differences decide the
 * text.
 */
#include "platform/ui/timer_text.hpp"

#include <gtest/gtest.h>

#include "platform/ui/layout.hpp"

namespace ui {
namespace {

// Every case measures its end and its current moment from this value, so the expected texts depend
// only on the offsets.
const double start = 1'700'000'000;

struct TimerCase {
    const char* name;
    double lengthSeconds;  // end minus start
    double nowOffset;      // now minus start
    // Empty braces keep the defaults, which show hours and count down. The other rows change one
    // field with a designated initializer.
    TimerOptions options;
    const char* text;
};

class TimerTextAt : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TimerTextAt, ShowsTheRemainingTime) {
    const TimerCase& c = GetParam();
    // The interval always begins at start, so a negative length puts the end before the start.
    const TimerInterval interval{foundation::Date(start), foundation::Date(start + c.lengthSeconds)};
    EXPECT_EQ(timerText(interval, c.options, foundation::Date(start + c.nowOffset)), c.text);
}

// Worked rows: 65 s with now 0.5 s in leaves 64.5 s, which shows as 1:04, so the fraction is cut
// off rather than rounded. With a pause at 100 s, 600 - 100 = 500 s shows 8:20 even though now is
// 300 s. Two days and 5 s shows as 48:00:05. Hours appear from 3600 s up.
INSTANTIATE_TEST_SUITE_P(
    Countdowns, TimerTextAt,
    ::testing::Values(TimerCase{"NinetyMinutesShowHours", 5400, 0, {}, "1:30:00"},
                      TimerCase{"JustUnderAnHour", 3599, 0, {}, "59:59"},
                      TimerCase{"ExactlyAnHour", 3600, 0, {}, "1:00:00"},
                      TimerCase{"FractionIsDropped", 65, 0.5, {}, "1:04"},
                      TimerCase{"SingleInstantShowsZero", 0, 0, {}, "0:00"},
                      TimerCase{"AfterTheEndShowsZero", 30, 90, {}, "0:00"},
                      TimerCase{"BeforeTheStartShowsTheWholeInterval", 90, -10, {}, "1:30"},
                      TimerCase{"EndBeforeStartShowsZero", -50, 0, {}, "0:00"},
                      TimerCase{"WithoutHoursMinutesRunOn", 5400, 0, {.showsHours = false}, "90:00"},
                      TimerCase{"CountingUp", 5400, 61, {.countsDown = false}, "1:01"},
                      TimerCase{"PausedStopsTheClock", 600, 300,
                                {.pauseTime = foundation::Date(start + 100)}, "8:20"},
                      TimerCase{"DaysStayInHours", 2 * 86400 + 5, 0, {}, "48:00:05"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(TimerText, ReadsTheClockWhenLaidOut) {
    // The platform's timer runs by itself: each layout shows the time left at that moment.
    const foundation::ScopedClockOverride clock([] { return start + 30; });
    // With the clock held at start + 30, the 90 s interval has 60 s left when laid out, hence
    // 1:00.
    const View timer = Text(TimerInterval{foundation::Date(start), foundation::Date(start + 90)});
    EXPECT_EQ(layout(timer, {100, 40}).text(), "1:00");
}

}  // namespace
}  // namespace ui
