#include "platform/activitykit/activity_log.hpp"

#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "platform/logging/log.hpp"

namespace activitykit {

// The line keeps the shape a phone's console shows for the service: time, program[pid], message,
// without NSLog's milliseconds and thread id.
void logActivityMessage(std::string_view message) {
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) != nullptr) {
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    }
    const std::string line = std::string(stamp) + " " + program_invocation_short_name + "[" +
                             std::to_string(::getpid()) + "] ActivityKit: " + std::string(message);
    logging::write({logging::Channel::ActivityKit, logging::Level::Error, logging::Stream::StandardError,
                    message, line});
}

}  // namespace activitykit
