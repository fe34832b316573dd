#pragma once
// Stands for Foundation's Calendar.current, as far as this program asks it: adding a whole number of
// seconds to a point in time. Like the platform's calendar, the result is absent when it cannot be
// formed: when it falls outside the range of dates the calendar represents (the Gregorian calendar's
// limits, about 5.8 million years either side of 1970) or when the date is not a number. No
// components, time zones, locales or other units: nothing here needs them.

#include <cstdint>
#include <optional>

#include "platform/foundation/core/date.hpp"

namespace foundation {

class Calendar {
public:
    static Calendar& current();

    // The latest and earliest instants the calendar forms, in seconds since 1970.
    static constexpr double kLatestSecondsSince1970 = 183882168921600.0;
    static constexpr double kEarliestSecondsSince1970 = -184303902528000.0;

    // `date` moved by `seconds`, without wrapping; absent when the result is out of range.
    std::optional<Date> dateByAddingSeconds(std::int64_t seconds, Date date) const;

private:
    Calendar() = default;
};

}  // namespace foundation
