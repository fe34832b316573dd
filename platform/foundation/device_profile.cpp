/*
 * Reads the device profile from device.json in the device home and keeps the current one in a
 * process-wide value behind a mutex. readDeviceProfile reads the file, treats a missing file as
 * the default profile and parses the JSON with simdjson; loadDeviceProfile installs the result
 * through setCurrentDeviceProfile, which refuses a profile whose systemVersion does not parse.
 * ScopedDeviceProfile swaps a profile in for a scope and puts the previous one back when it ends.
 */
#include "platform/foundation/device_profile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include <simdjson.h>

#include "platform/foundation/device_home.hpp"
#include "platform/foundation/process_info.hpp"

namespace foundation {
namespace {

// Guards current: every read and write of it takes this lock, and readers get a copy.
std::mutex profileMutex;
DeviceProfile current;

// FIXME: read through the shared strict JSON reader of this folder once it exists; the DOM walk
// below is kept to this one function so the switch touches nothing else.
Result<DeviceProfile> parseWithSimdjson(std::string_view json) {
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    // simdjson needs padding past the end of its input, so the text is copied into a padded
    // buffer.
    const simdjson::padded_string padded(json);
    if (const auto error = parser.parse(padded).get(document); error != simdjson::SUCCESS) {
        return Error{std::string("not valid JSON: ") + simdjson::error_message(error)};
    }
    simdjson::dom::object object;
    if (document.get_object().get(object) != simdjson::SUCCESS) {
        return Error{"not a JSON object"};
    }

    DeviceProfile profile;
    // The keys are views into the parser's document, valid while parser lives in this function.
    std::set<std::string_view> seen;
    const auto aboutKey = [](std::string_view key, std::string_view complaint) {
        // Built by appending: g++ 12 warns falsely (-Wrestrict) on a literal + a temporary string.
        std::string message = "\"";
        message.append(key).append("\" ").append(complaint);
        return Error{std::move(message)};
    };
    const auto wrongKind = [&](std::string_view key, std::string_view kind) {
        return aboutKey(key, std::string("must be ").append(kind));
    };
    for (const auto field : object) {
        const std::string_view key = field.key;
        const simdjson::dom::element value = field.value;
        const bool known = key == "systemVersion" || key == "isiOSAppOnMac" || key == "brightness" ||
                           key == "isCaptured" || key == "liveActivitiesEnabled";
        // Unknown keys are skipped before the duplicate check, so they may repeat freely.
        if (!known) {
            continue;
        }
        if (!seen.insert(key).second) {
            return aboutKey(key, "is given more than once");
        }
        if (key == "systemVersion") {
            std::string_view text;
            if (value.get_string().get(text) != simdjson::SUCCESS) {
                return wrongKind(key, "a text");
            }
            // The version is only checked here; the profile keeps the text as written.
            if (auto version = parseOperatingSystemVersion(text); !version) {
                return Error{"\"systemVersion\": " + version.error().message};
            }
            profile.systemVersion = std::string(text);
        } else if (key == "brightness") {
            // Integers and decimals alike; the number is kept as it is.
            double number = 0;
            if (!value.is_number() || value.get_double().get(number) != simdjson::SUCCESS) {
                return wrongKind(key, "a number");
            }
            profile.brightness = number;
        } else {
            // Every remaining known key is one of the three flags; the conditional picks which
            // member receives the value.
            bool flag = false;
            if (value.get_bool().get(flag) != simdjson::SUCCESS) {
                return wrongKind(key, "true or false");
            }
            (key == "isiOSAppOnMac" ? profile.isiOSAppOnMac
             : key == "isCaptured"  ? profile.isCaptured
                                    : profile.liveActivitiesEnabled) = flag;
        }
    }
    return profile;
}

Result<std::string> readWholeFile(const std::filesystem::path& file, bool& missing) {
    missing = false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is not an error: the text is empty and missing is set for the caller.
        if (errno == ENOENT) {
            missing = true;
            return std::string();
        }
        return Error{std::strerror(errno)};
    }
    std::string text;
    char buffer[8192];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A read cut short by a signal is retried rather than reported.
            if (errno == EINTR) {
                continue;
            }
            // errno is saved before close, which could overwrite it.
            const int saved = errno;
            ::close(fd);
            return Error{std::strerror(saved)};
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

}  // namespace

Result<DeviceProfile> parseDeviceProfile(std::string_view json) {
    return parseWithSimdjson(json);
}

Result<DeviceProfile> readDeviceProfile(const std::filesystem::path& file) {
    bool missing = false;
    auto text = readWholeFile(file, missing);
    if (!text) {
        return Error{"cannot read the device profile " + file.string() + ": " + text.error().message};
    }
    // The read error is checked first; missing is only set on ENOENT, and a missing profile means
    // all defaults.
    if (missing) {
        return DeviceProfile{};
    }
    auto profile = parseDeviceProfile(text.value());
    if (!profile) {
        return Error{"invalid device profile " + file.string() + ": " + profile.error().message};
    }
    return profile;
}

std::filesystem::path deviceProfilePath() {
    return deviceHome() / "device.json";
}

Status loadDeviceProfile() {
    auto profile = readDeviceProfile(deviceProfilePath());
    if (!profile) {
        return profile.error();
    }
    return setCurrentDeviceProfile(std::move(profile).value());
}

DeviceProfile currentDeviceProfile() {
    std::lock_guard lock(profileMutex);
    return current;
}

Status setCurrentDeviceProfile(DeviceProfile profile) {
    // The version is validated before the lock is taken, so a rejected profile leaves the current
    // one as it was.
    if (auto version = parseOperatingSystemVersion(profile.systemVersion); !version) {
        return version.error();
    }
    std::lock_guard lock(profileMutex);
    current = std::move(profile);
    return Done{};
}

// The previous profile is copied before the new one is set, so the destructor can restore it.
ScopedDeviceProfile::ScopedDeviceProfile(DeviceProfile profile) : previous_(currentDeviceProfile()) {
    [[maybe_unused]] const auto status = setCurrentDeviceProfile(std::move(profile));
    // The assert is compiled out under NDEBUG, where a rejected profile silently leaves the
    // previous one in place.
    assert(status.ok() && "a test profile needs a systemVersion that parses");
}

ScopedDeviceProfile::~ScopedDeviceProfile() {
    // The status is ignored, since a destructor cannot report it.
    [[maybe_unused]] const auto status = setCurrentDeviceProfile(std::move(previous_));
}

}  // namespace foundation
