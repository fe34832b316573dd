/*
 * Checks secondsUntil under a fixed clock and once under the real clock. The cases show how the
 * result is reached. The clock's "now" loses its fraction of a millisecond, is subtracted from the
 * unlock time, and the difference is divided by 1000 truncating toward zero. Differences or clock
 * values that do not fit in 64 bits are clamped.
 */
#include "liveactivity/model/time_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarn {
namespace {

using Limits = std::numeric_limits<std::int64_t>;

struct SecondsCase {
    const char* name;
    double nowSeconds;
    std::int64_t unlockMs;
    std::int64_t expected;

    friend void PrintTo(const SecondsCase& c, std::ostream* os) { *os << c.name; }
};

class SecondsUntil : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(SecondsUntil, TruncatesTowardZeroAndClamps) {
    const SecondsCase& c = GetParam();
    // The override lasts until the end of the test body and gives "now" as seconds since the
    // epoch, as a double.
    foundation::ScopedClockOverride clock([&] { return c.nowSeconds; });
    EXPECT_EQ(secondsUntil(c.unlockMs), c.expected);
}

constexpr double kNow = 1'700'000'000.0;  // a whole second, so now is exactly 1.7e12 ms
constexpr std::int64_t kNowMs = 1'700'000'000'000;

// Traces: 1500 ms in the past gives -1500 / 1000 = -1, truncated and not floored to -2. A clock of
// .0009 s past kNow is kNowMs + 0.9 ms, truncated to kNowMs, leaving exactly 1000 ms. A clock of
// -1.5 s is -1500 ms, so unlock 0 gives 1. NaN reads as 0, so 5000 ms gives 5. Out-of-range
// differences end at the int64 limits divided by 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecondsUntil,
    ::testing::Values(
        SecondsCase{"Now", kNow, kNowMs, 0}, SecondsCase{"Ahead1999ms", kNow, kNowMs + 1999, 1},
        SecondsCase{"Ahead999ms", kNow, kNowMs + 999, 0}, SecondsCase{"Past999ms", kNow, kNowMs - 999, 0},
        SecondsCase{"Past1500msIsMinusOneNotTwo", kNow, kNowMs - 1500, -1},
        SecondsCase{"Ahead90s", kNow, kNowMs + 90'000, 90},
        SecondsCase{"EpochGivesMinusNow", kNow, 0, -1'700'000'000},
        // The clock's fraction of a millisecond is dropped before subtracting.
        SecondsCase{"ClockFractionTruncated", 1'700'000'000.0009, kNowMs + 1000, 1},
        SecondsCase{"ClockBeforeEpochTruncatesTowardZero", -1.5, 0, 1},
        SecondsCase{"FarFutureUnlock", kNow, Limits::max(), (Limits::max() - kNowMs) / 1000},
        SecondsCase{"FarPastUnlock", kNow, Limits::min(), Limits::min() / 1000},
        SecondsCase{"DifferenceOverflowsUpward", -9.0e15, Limits::max(), Limits::max() / 1000},
        SecondsCase{"InfiniteClock", std::numeric_limits<double>::infinity(), 0, Limits::min() / 1000},
        SecondsCase{"MinusInfiniteClock", -std::numeric_limits<double>::infinity(), 0, Limits::max() / 1000},
        SecondsCase{"NotANumberClockReadsAsEpoch", std::nan(""), 5000, 5},
        SecondsCase{"ClockBeyondRange", 1e300, 1, Limits::min() / 1000}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Time passes between reading now and the call, so 90 000 ms ahead can shrink to 89 999 ms, which
// truncates to 89.
TEST(SecondsUntilRealClock, NinetySecondsAheadGivesNinetyOrEightyNine) {
    const std::int64_t nowMs = unixMilliseconds(foundation::Date::now());
    const std::int64_t seconds = secondsUntil(nowMs + 90'000);
    EXPECT_TRUE(seconds == 90 || seconds == 89) << seconds;
}

}  // namespace
}  // namespace tarn
