#include "platform/foundation/core/calendar.hpp"

#include <cmath>

namespace foundation {

Calendar& Calendar::current() {
    static Calendar calendar;
    return calendar;
}

std::optional<Date> Calendar::dateByAddingSeconds(std::int64_t seconds, Date date) const {
    // In double precision: an int64 converts without overflow, and the range test catches the rest.
    const double result = date.timeIntervalSince1970() + static_cast<double>(seconds);
    if (!std::isfinite(result) || result > kLatestSecondsSince1970 || result < kEarliestSecondsSince1970) {
        return std::nullopt;
    }
    return Date(result);
}

}  // namespace foundation
