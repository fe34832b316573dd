#include "platform/foundation/core/nslog.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace foundation {

namespace {

std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // standard error is gone; a log call has nowhere to report that
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

void NSLog(std::string_view message) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);

    char prefix[128];
    const std::size_t stamp = std::strftime(prefix, sizeof prefix, "%Y-%m-%d %H:%M:%S", &local);
    const int rest = std::snprintf(prefix + stamp, sizeof prefix - stamp, ".%03d %s[%d:%ld] ",
                                   static_cast<int>(millis), program_invocation_short_name,
                                   static_cast<int>(::getpid()), static_cast<long>(::gettid()));
    // A very long process name is cut rather than overrunning the prefix.
    const std::size_t prefixLength =
        stamp + std::min(static_cast<std::size_t>(rest > 0 ? rest : 0), sizeof prefix - stamp - 1);
    std::string line;
    line.reserve(prefixLength + message.size() + 1);
    line.append(prefix, prefixLength);
    line.append(message);
    line.push_back('\n');

    std::lock_guard lock(logMutex());
    writeAll(STDERR_FILENO, line);
}

}  // namespace foundation
