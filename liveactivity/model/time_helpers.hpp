#pragma once

#include <cstdint>

#include "platform/foundation/core/date.hpp"

namespace tarn {

// Milliseconds since 1970 of a date, truncated toward zero; clamped to the 64-bit range, and 0 for a
// reading that is not a number, so that no caller can hit undefined behaviour on a strange clock.
std::int64_t unixMilliseconds(foundation::Date date);

// Whole seconds from now until `unixMs` (Unix time in milliseconds), both roundings toward zero;
// negative for a time in the past. Reads the clock once. A difference outside the 64-bit range is
// clamped to it.
std::int64_t secondsUntil(std::int64_t unixMs);

}  // namespace tarn
