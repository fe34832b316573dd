/*
 * Picks the device home from the --home flag or the environment, makes or checks that folder, and
 * keeps the chosen path in the current device context's HomeFolder part. resolveDeviceHome only
 * works out and prepares a path. A program then passes the result to setDeviceHome, and deviceHome
 * reads it back under the part's mutex.
 */
#include "platform/foundation/files/device_home.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/device/device_context.hpp"

namespace foundation {
namespace {

// Per-context state: the mutex guards path, which stays empty until setDeviceHome runs.
struct HomeFolder {
    std::mutex mutex;
    std::filesystem::path path;
};

// Looked up on each call rather than cached, so the folder follows whichever device context is
// current.
HomeFolder& homeFolder() {
    return *device::DeviceContext::current().part<HomeFolder>(device::DevicePart::deviceHome);
}

// A variable set to the empty text counts as unset, so TARN_HOME= falls through to the next
// choice.
std::optional<std::filesystem::path> fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

}  // namespace

// The sources are tried in order and the first one set wins; e.g. with no flag, no TARN_HOME, no
// XDG_STATE_HOME and HOME=/home/u, the home is /home/u/.local/state/tarn.
Result<std::filesystem::path> resolveDeviceHome(const std::optional<std::filesystem::path>& flag,
                                                MissingHome missing) {
    std::filesystem::path home;
    if (flag) {
        home = *flag;
    } else if (auto tarnHome = fromEnvironment("TARN_HOME")) {
        home = *tarnHome;
    } else if (auto state = fromEnvironment("XDG_STATE_HOME")) {
        home = *state / "tarn";
    } else if (auto user = fromEnvironment("HOME")) {
        home = *user / ".local" / "state" / "tarn";
    } else {
        return Error{"no device home: give --home or set TARN_HOME"};
    }

    // Errors from exists and is_directory land in ec and are not reported; a failed check reads as
    // missing or as not a folder.
    std::error_code ec;
    if (!std::filesystem::exists(home, ec)) {
        if (missing == MissingHome::refuse) {
            return Error{"device home " + home.string() + " does not exist"};
        }
        // Parents get create_directories' default mode, but the home itself is made by mkdir so it
        // gets 0700. A home with no parent makes "." instead. EEXIST is accepted, so a folder that
        // appeared in between is not an error.
        std::filesystem::create_directories(home.parent_path().empty() ? "." : home.parent_path(), ec);
        if (::mkdir(home.c_str(), 0700) != 0 && errno != EEXIST) {
            return Error{"cannot create device home " + home.string() + ": " + std::strerror(errno)};
        }
    }
    if (!std::filesystem::is_directory(home, ec)) {
        return Error{"device home " + home.string() + " is not a folder"};
    }
    // The path is made absolute, so a later change of working directory does not move it.
    return std::filesystem::absolute(home, ec);
}

void setDeviceHome(std::filesystem::path home) {
    HomeFolder& folder = homeFolder();
    std::lock_guard lock(folder.mutex);
    folder.path = std::move(home);
}

std::filesystem::path deviceHome() {
    HomeFolder& folder = homeFolder();
    std::lock_guard lock(folder.mutex);
    return folder.path;
}

}  // namespace foundation
