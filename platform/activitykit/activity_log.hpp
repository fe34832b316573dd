#pragma once
// The service's own log lines (what a phone's console shows from ActivityKit): a store that fails,
// a stored activity that no longer decodes. One line each on the standard error stream, through the
// logging core.

#include <string_view>

namespace activitykit {

void logActivityMessage(std::string_view message);

}  // namespace activitykit
