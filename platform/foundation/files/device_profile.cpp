/*
 * Turns device.json text into a DeviceProfile, reads that file from the device home under a size
 * cap, and holds the current profile per device context behind a mutex. loadDeviceProfile chains
 * deviceProfilePath, readDeviceProfile and setCurrentDeviceProfile. Parsing starts from the
 * struct's defaults and overwrites only the known keys. setCurrentDeviceProfile checks the system
 * version again, so a profile set directly from code meets the same rule as one read from the
 * file.
 */
#include "platform/foundation/files/device_profile.hpp"

#include <mutex>
#include <set>
#include <variant>

#include "platform/device/device_context.hpp"
#include "platform/foundation/core/json_reader.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/foundation/files/process_info.hpp"
#include "platform/foundation/files/small_file.hpp"

namespace foundation {
namespace {

// Per-context slot; it holds DeviceProfile's defaults until a profile is set.
struct CurrentProfile {
    std::mutex mutex;
    DeviceProfile profile;
};

CurrentProfile& currentProfile() {
    return *device::DeviceContext::current().part<CurrentProfile>(device::DevicePart::deviceProfile);
}

// A device profile is a few hundred bytes; a larger file is not one.
constexpr std::size_t maxProfileBytes = 64 * 1024;

// The reader's errors read "The text is not valid JSON: <why>"; the profile's, "not valid JSON: <why>".
std::string withoutSubject(std::string message) {
    // E.g. "The text is not valid JSON: x" becomes "not valid JSON: x"; any other message passes
    // through unchanged.
    constexpr std::string_view subject = "The text is ";
    if (message.starts_with(subject)) message.erase(0, subject.size());
    return message;
}

}  // namespace

Result<DeviceProfile> parseDeviceProfile(std::string_view json) {
    auto document = JsonDocument::parse(json, WideIntegers::nearestDouble);
    if (!document) {
        return Error{withoutSubject(document.error().message)};
    }
    const std::optional<JsonObject> object = document.value().root().object();
    if (!object) {
        return Error{"not a JSON object"};
    }

    DeviceProfile profile;
    // Only known keys are inserted, so a repeated unknown key is never an error.
    std::set<std::string_view> seen;
    // Quotes the key before the complaint, e.g. "brightness" must be a number.
    const auto aboutKey = [](std::string_view key, std::string_view complaint) {
        // Built by appending: g++ 12 warns falsely (-Wrestrict) on a literal + a temporary string.
        std::string message = "\"";
        message.append(key).append("\" ").append(complaint);
        return Error{std::move(message)};
    };
    const auto wrongKind = [&](std::string_view key, std::string_view kind) {
        return aboutKey(key, std::string("must be ").append(kind));
    };
    for (const JsonField field : *object) {
        const std::string_view key = field.key;
        const JsonValue& value = field.value;
        // Unknown keys are skipped before the duplicate check, so only these five names can give
        // "is given more than once".
        const bool known = key == "systemVersion" || key == "isiOSAppOnMac" || key == "brightness" ||
                           key == "isCaptured" || key == "liveActivitiesEnabled";
        if (!known) {
            continue;
        }
        if (!seen.insert(key).second) {
            return aboutKey(key, "is given more than once");
        }
        if (key == "systemVersion") {
            const std::optional<std::string_view> text = value.string();
            if (!text) {
                return wrongKind(key, "a text");
            }
            // The version is only checked here; the text itself is stored, not the parsed version.
            if (auto version = parseOperatingSystemVersion(*text); !version) {
                return Error{"\"systemVersion\": " + version.error().message};
            }
            profile.systemVersion = std::string(*text);
        } else if (key == "brightness") {
            // Integers and decimals alike; the number is kept as it is.
            const std::optional<double> number = value.number();
            if (!number) {
                return wrongKind(key, "a number");
            }
            profile.brightness = *number;
        } else {
            // The three remaining known keys are all booleans; the conditional picks which field
            // receives the value.
            const std::optional<bool> flag = value.boolean();
            if (!flag) {
                return wrongKind(key, "true or false");
            }
            (key == "isiOSAppOnMac" ? profile.isiOSAppOnMac
             : key == "isCaptured"  ? profile.isCaptured
                                    : profile.liveActivitiesEnabled) = *flag;
        }
    }
    return profile;
}

Result<DeviceProfile> readDeviceProfile(const std::filesystem::path& file) {
    auto text = readSmallFile(file, maxProfileBytes);
    // readSmallFile gives either the text or a problem. Only a missing file is not an error, and
    // it yields the defaults.
    if (const auto* problem = std::get_if<SmallFileProblem>(&text)) {
        switch (problem->kind) {
            case SmallFileProblem::Kind::missing:
                return DeviceProfile{};
            case SmallFileProblem::Kind::unreadable:
                return Error{"cannot read the device profile " + file.string() + ": " + problem->reason};
            case SmallFileProblem::Kind::notRegularFile:
            case SmallFileProblem::Kind::tooLarge:
                return Error{"invalid device profile " + file.string() + ": " + problem->reason};
        }
    }
    // A parse error gets the path as a prefix, e.g. invalid device profile /h/device.json:
    // "isCaptured" must be true or false.
    auto profile = parseDeviceProfile(std::get<std::string>(text));
    if (!profile) {
        return Error{"invalid device profile " + file.string() + ": " + profile.error().message};
    }
    return profile;
}

std::filesystem::path deviceProfilePath() {
    return deviceHome() / "device.json";
}

// Any read or parse error returns before setCurrentDeviceProfile, and that is what leaves the
// previous profile in place.
Status loadDeviceProfile() {
    auto profile = readDeviceProfile(deviceProfilePath());
    if (!profile) {
        return profile.error();
    }
    return setCurrentDeviceProfile(std::move(profile).value());
}

DeviceProfile currentDeviceProfile() {
    CurrentProfile& current = currentProfile();
    std::lock_guard lock(current.mutex);
    // Returns a copy, so callers never hold the lock or a reference into the shared profile.
    return current.profile;
}

Status setCurrentDeviceProfile(DeviceProfile profile) {
    // Checked before the lock is taken, so a bad version leaves the current profile untouched.
    if (auto version = parseOperatingSystemVersion(profile.systemVersion); !version) {
        return version.error();
    }
    CurrentProfile& current = currentProfile();
    std::lock_guard lock(current.mutex);
    current.profile = std::move(profile);
    return Done{};
}

}  // namespace foundation
