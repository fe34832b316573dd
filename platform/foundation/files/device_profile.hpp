#pragma once
// The simulated device's profile: `device.json` in the device home, one JSON object with the
// settings a phone would report about itself — the system version, whether the iOS program runs on
// a Mac, the main screen's brightness and captured flag, and whether the person allows Live
// Activities. A program loads it once at start and makes it current; ProcessInfo, the Live Activity
// service and the host's screen read the current profile. Nothing here writes the file, and nothing
// re-reads it while the program runs (a phone's settings changing at run time is not simulated).

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/foundation/core/result.hpp"

namespace foundation {

struct DeviceProfile {
    std::string systemVersion = "17.0";   // "major[.minor[.patch]]"
    bool isiOSAppOnMac = false;
    double brightness = 0.5;              // any number, kept as it is (no clamping to 0...1)
    bool isCaptured = false;
    bool liveActivitiesEnabled = true;
};

// The profile of a JSON text: each known key replaces its default, unknown keys are ignored. Not an
// object, a known key of the wrong kind (null included), a key given twice or a systemVersion that
// does not parse is an error naming the key. A number too large for any 64-bit integer reads as the
// nearest double.
Result<DeviceProfile> parseDeviceProfile(std::string_view json);

// The profile in `file`; a missing file gives the defaults. A file that cannot be read is an error
// ("cannot read the device profile"), and so is one that is not a regular file once links are
// followed (a FIFO, /dev/zero) or is larger than 64 KB ("invalid device profile"): the file is
// opened without blocking and never read past that size.
Result<DeviceProfile> readDeviceProfile(const std::filesystem::path& file);

// deviceHome() / "device.json".
std::filesystem::path deviceProfilePath();

// The program's start-up step: reads the home's device.json and makes it current. On error the
// current profile stays as it was and the file is left untouched.
Status loadDeviceProfile();

// The current device context's profile, which the stand-ins read; the defaults until a profile is
// loaded or set.
DeviceProfile currentDeviceProfile();

// Makes `profile` current; refuses (and keeps the old one) when its systemVersion does not parse.
Status setCurrentDeviceProfile(DeviceProfile profile);

}  // namespace foundation
