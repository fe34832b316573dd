#include "platform/foundation/files/device_profile.hpp"

#include <algorithm>
#include <mutex>
#include <set>
#include <variant>

#include <simdjson.h>

#include "platform/device/device_context.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/foundation/files/process_info.hpp"
#include "platform/foundation/files/small_file.hpp"

namespace foundation {
namespace {

struct CurrentProfile {
    std::mutex mutex;
    DeviceProfile profile;
};

CurrentProfile& currentProfile() {
    return *device::DeviceContext::current().part<CurrentProfile>(device::DevicePart::deviceProfile);
}

// A device profile is a few hundred bytes; a larger file is not one.
constexpr std::size_t maxProfileBytes = 64 * 1024;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text with ".0" after every number written as a whole number. simdjson refuses a whole number
// that no 64-bit integer holds (100000000000000000000), which JSON allows; written as a decimal it
// reads as the nearest double, as the platform's decoder reads it. Texts inside strings are copied
// as they are.
std::string wholeNumbersAsDecimals(std::string_view json) {
    std::string out;
    out.reserve(json.size() + 16);
    const auto digitsFrom = [&](std::size_t at) {
        while (at < json.size() && isDigit(json[at])) ++at;
        return at;
    };
    std::size_t i = 0;
    while (i < json.size()) {
        const char c = json[i];
        if (c == '"') {
            std::size_t end = i + 1;
            while (end < json.size() && json[end] != '"') end += json[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, json.size());
            out.append(json.substr(i, end - i));
            i = end;
        } else if (c == '-' || isDigit(c)) {
            const std::size_t integerBegin = i + (c == '-' ? 1 : 0);
            std::size_t end = digitsFrom(integerBegin);
            bool whole = end > integerBegin;
            if (end < json.size() && json[end] == '.') {
                whole = false;
                end = digitsFrom(end + 1);
            }
            if (end < json.size() && (json[end] == 'e' || json[end] == 'E')) {
                whole = false;
                end += end + 1 < json.size() && (json[end + 1] == '+' || json[end + 1] == '-') ? 2 : 1;
                end = digitsFrom(end);
            }
            out.append(json.substr(i, end - i));
            if (whole) out += ".0";
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// A number that fails simdjson is tried again as a decimal; an invalid one ("01", "1e400") fails again.
simdjson::error_code parseDocument(simdjson::dom::parser& parser, std::string_view json,
                                   simdjson::dom::element& document) {
    const auto error = parser.parse(simdjson::padded_string(json)).get(document);
    if (error != simdjson::NUMBER_ERROR) return error;
    return parser.parse(simdjson::padded_string(wholeNumbersAsDecimals(json))).get(document);
}

// FIXME: read through the shared strict JSON reader of this folder once it exists; the DOM walk
// below is kept to this one function so the switch touches nothing else.
Result<DeviceProfile> parseWithSimdjson(std::string_view json) {
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    if (const auto error = parseDocument(parser, json, document); error != simdjson::SUCCESS) {
        return Error{std::string("not valid JSON: ") + simdjson::error_message(error)};
    }
    simdjson::dom::object object;
    if (document.get_object().get(object) != simdjson::SUCCESS) {
        return Error{"not a JSON object"};
    }

    DeviceProfile profile;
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

}  // namespace

Result<DeviceProfile> parseDeviceProfile(std::string_view json) {
    return parseWithSimdjson(json);
}

Result<DeviceProfile> readDeviceProfile(const std::filesystem::path& file) {
    auto text = readSmallFile(file, maxProfileBytes);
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
    auto profile = parseDeviceProfile(std::get<std::string>(text));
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
    CurrentProfile& current = currentProfile();
    std::lock_guard lock(current.mutex);
    return current.profile;
}

Status setCurrentDeviceProfile(DeviceProfile profile) {
    if (auto version = parseOperatingSystemVersion(profile.systemVersion); !version) {
        return version.error();
    }
    CurrentProfile& current = currentProfile();
    std::lock_guard lock(current.mutex);
    current.profile = std::move(profile);
    return Done{};
}

}  // namespace foundation
