/*
 * Answers the current instant from the system clock, or from one test override shared by every
 * thread under a mutex.
 */
#include "platform/foundation/core/date.hpp"

#include <cassert>
#include <chrono>
#include <mutex>

namespace foundation {
namespace {

std::mutex overrideMutex;
std::function<double()> clockOverride;

double systemSecondsSince1970() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

Date Date::now() {
    {
        std::lock_guard lock(overrideMutex);
        if (clockOverride) {
            // The override runs while the lock is held, so it must not call Date::now itself.
            return Date(clockOverride());
        }
    }
    return Date(systemSecondsSince1970());
}

ScopedClockOverride::ScopedClockOverride(std::function<double()> secondsSince1970) {
    std::lock_guard lock(overrideMutex);
    // Nesting is refused only where asserts are enabled.
    assert(!clockOverride && "clock overrides do not nest");
    clockOverride = std::move(secondsSince1970);
}

ScopedClockOverride::~ScopedClockOverride() {
    std::lock_guard lock(overrideMutex);
    clockOverride = nullptr;
}

}  // namespace foundation
