/*
 * Builds one NSLog line: a local-time stamp with milliseconds, the short process name, the process
 * id and the thread id, then the message, and hands it to the logging core on the NSLog channel at
 * notice level for standard error.
 */
#include "platform/foundation/core/nslog.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/logging/log.hpp"

namespace foundation {

void NSLog(std::string_view message) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Milliseconds past the whole second, e.g. an epoch time of 1234567 ms gives 567, printed as
    // ".567".
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);

    char prefix[128];
    const std::size_t stamp = std::strftime(prefix, sizeof prefix, "%Y-%m-%d %H:%M:%S", &local);
    // snprintf answers the length it would have written, which can exceed the room left, or a
    // negative number on error; both are clipped below.
    const int rest = std::snprintf(prefix + stamp, sizeof prefix - stamp, ".%03d %s[%d:%ld] ",
                                   static_cast<int>(millis), program_invocation_short_name,
                                   static_cast<int>(::getpid()), static_cast<long>(::gettid()));
    // A very long process name is cut rather than overrunning the prefix.
    const std::size_t prefixLength =
        stamp + std::min(static_cast<std::size_t>(rest > 0 ? rest : 0), sizeof prefix - stamp - 1);
    std::string line;
    line.reserve(prefixLength + message.size());
    line.append(prefix, prefixLength);
    line.append(message);
    logging::write(
        {logging::Channel::NSLog, logging::Level::Notice, logging::Stream::StandardError, message, line});
}

}  // namespace foundation
