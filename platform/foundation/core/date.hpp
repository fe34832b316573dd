#pragma once
// Stands for Foundation's Date: the current instant as seconds since 1970-01-01 00:00:00 UTC, read
// from the system's wall clock. Tests replace the clock with ScopedClockOverride; nothing else does.

#include <functional>

namespace foundation {

class Date {
public:
    // The current instant (Date()).
    static Date now();
    explicit constexpr Date(double secondsSince1970) : secondsSince1970_(secondsSince1970) {}

    constexpr double timeIntervalSince1970() const { return secondsSince1970_; }

    friend constexpr bool operator==(Date, Date) = default;

private:
    double secondsSince1970_;
};

// Replaces the wall clock for the lifetime of the object, for every thread. Overrides do not nest.
class ScopedClockOverride {
public:
    explicit ScopedClockOverride(std::function<double()> secondsSince1970);
    ~ScopedClockOverride();
    ScopedClockOverride(const ScopedClockOverride&) = delete;
    ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;
};

}  // namespace foundation
