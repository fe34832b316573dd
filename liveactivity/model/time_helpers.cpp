#include "liveactivity/model/time_helpers.hpp"

#include <cmath>
#include <limits>

namespace tarn {

std::int64_t unixMilliseconds(foundation::Date date) {
    using Limits = std::numeric_limits<std::int64_t>;
    const double ms = date.timeIntervalSince1970() * 1000.0;
    if (std::isnan(ms)) {
        return 0;
    }
    // 2^63 is exactly representable; anything at or above it does not fit.
    constexpr double twoTo63 = 9223372036854775808.0;
    if (ms >= twoTo63) {
        return Limits::max();
    }
    if (ms < -twoTo63) {
        return Limits::min();
    }
    return static_cast<std::int64_t>(ms);  // truncates toward zero
}

std::int64_t secondsUntil(std::int64_t unixMs) {
    using Limits = std::numeric_limits<std::int64_t>;
    const std::int64_t nowMs = unixMilliseconds(foundation::Date::now());
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(unixMs, nowMs, &difference)) {
        difference = nowMs < 0 ? Limits::max() : Limits::min();
    }
    return difference / 1000;  // integer division truncates toward zero
}

}  // namespace tarn
