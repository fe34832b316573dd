#pragma once
// The presentation's two unified-log categories and its debug message. Shared program-wide and
// created once on first use; the subsystem is the main bundle's identifier.

#include <string_view>

#include "platform/oslog/logger.hpp"

namespace tarn {

const oslog::Logger& viewCycle();
const oslog::Logger& statisticsLogger();

// Debug message "Widget: <text>" on the statistics category; does nothing while debug is disabled.
void logWidget(std::string_view text);

}  // namespace tarn
