#pragma once
// The compact Dynamic Island countdown: green bold digits counting down to `endTimestamp`, in a frame
// 61 points wide whatever the length of the text.

#include <cstdint>
#include <optional>

#include "platform/ui/view.hpp"

namespace tarn {

struct CountdownCompactView {
    explicit CountdownCompactView(std::int64_t endTimestamp);

    const std::int64_t endTimestamp;  // Unix time in milliseconds
    const ui::Color countdownColor;   // "#22B870"
    const double fontSize = 13;
    const double frameWidth = 61;

    // Nothing below iOS 16.2. An end already past shows zero: the timer's range then ends at its start.
    std::optional<ui::AnyView> body() const;
};

}  // namespace tarn
