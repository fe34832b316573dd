/*
 * Turns the simulated device profile's version text into numbers and answers the process questions
 * from that profile. parseOperatingSystemVersion reads one to three dot-separated decimal groups.
 * operatingSystemVersion parses the current profile's text again on every call rather than caching
 * it. The version test compares through the defaulted three-way ordering.
 */
#include "platform/foundation/files/process_info.hpp"

#include <cassert>
#include <charconv>
#include <string>

#include "platform/foundation/files/device_profile.hpp"

namespace foundation {

Result<OperatingSystemVersion> parseOperatingSystemVersion(std::string_view text) {
    const auto invalid = [&] {
        // Built by appending: g++ 12 warns falsely (-Wrestrict) on a literal + a temporary string.
        std::string message = "\"";
        message.append(text).append("\" is not an operating-system version (like \"17.0\" or \"16.2.1\")");
        return Error{std::move(message)};
    };
    long parts[3] = {0, 0, 0};
    std::size_t count = 0;
    std::string_view rest = text;
    while (true) {
        // Each group must begin with a digit, so "", ".5", "1..2", "-1" and a trailing dot as in
        // "16." all fail here; a fourth group fails because count is already 3.
        if (count == 3 || rest.empty() || rest.front() < '0' || rest.front() > '9') {
            return invalid();
        }
        // Fails with result_out_of_range when a group has more digits than a long holds.
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), parts[count]);
        if (ec != std::errc{}) {
            return invalid();
        }
        ++count;
        // Moves past the digits just read: "16.2" gives 16, sees '.', then gives 2 and leaves an
        // empty rest.
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        if (rest.empty()) {
            break;
        }
        if (rest.front() != '.') {
            return invalid();
        }
        rest.remove_prefix(1);
    }
    return OperatingSystemVersion{parts[0], parts[1], parts[2]};
}

ProcessInfo& ProcessInfo::processInfo() {
    static ProcessInfo info;
    return info;
}

OperatingSystemVersion ProcessInfo::operatingSystemVersion() const {
    // The current profile only ever holds a version that parses (setCurrentDeviceProfile checks it).
    auto version = parseOperatingSystemVersion(currentDeviceProfile().systemVersion);
    assert(version.ok());
    // Where assert is compiled out, a bad text falls back to 0.0.0.
    return version.ok() ? version.value() : OperatingSystemVersion{};
}

bool ProcessInfo::isOperatingSystemAtLeastVersion(const OperatingSystemVersion& version) const {
    // Fields compare in order (major, then minor, then patch), so 16.2.1 >= 16.2 holds, and 16.10
    // >= 16.9 holds as numbers.
    return operatingSystemVersion() >= version;
}

bool ProcessInfo::isiOSAppOnMac() const {
    return currentDeviceProfile().isiOSAppOnMac;
}

}  // namespace foundation
