#include "platform/activitykit/activity_log.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

namespace activitykit {

// The console's line shape as the service writes it: time to the second, program[pid], message.
void logActivityMessage(std::string_view message) {
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) != nullptr) {
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    }
    std::string line = std::string(stamp) + " " + program_invocation_short_name + "[" + std::to_string(::getpid()) +
                       "] ActivityKit: " + std::string(message) + "\n";
    // One write per line, so lines of several threads never interleave.
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace activitykit
