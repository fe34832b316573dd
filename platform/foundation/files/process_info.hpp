#pragma once
// Stands for Foundation's NSProcessInfo, as far as this program asks it: the operating-system
// version and whether an iOS program runs on a Mac. Both come from the simulated device's profile
// (device.json, see device_profile.hpp) once the program has loaded it; before that they are the
// profile's defaults. Nothing here looks at the Linux system the program really runs on.

#include <optional>
#include <string_view>

#include "platform/foundation/core/result.hpp"

namespace foundation {

struct OperatingSystemVersion {
    long majorVersion = 0;
    long minorVersion = 0;
    long patchVersion = 0;

    friend constexpr auto operator<=>(const OperatingSystemVersion&, const OperatingSystemVersion&) = default;
};

// "16", "16.2" or "16.2.1": one to three groups of decimal digits joined by dots, nothing else
// (no sign, no blanks). Missing parts are 0. Anything else is an error that quotes the text.
Result<OperatingSystemVersion> parseOperatingSystemVersion(std::string_view text);

class ProcessInfo {
public:
    static ProcessInfo& processInfo();

    OperatingSystemVersion operatingSystemVersion() const;

    // The version test behind availability checks: true when the running system is `version` or later.
    bool isOperatingSystemAtLeastVersion(const OperatingSystemVersion& version) const;

    bool isiOSAppOnMac() const;

private:
    ProcessInfo() = default;
};

}  // namespace foundation
