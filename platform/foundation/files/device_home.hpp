#pragma once
// The simulated device: one home folder that the host and the widget program share (device profile,
// Live Activity store, app-group containers, script-bundle updates, control socket). On a phone these
// places are implicit; here a program sets the home once at start and the stand-ins read it.

#include <filesystem>
#include <optional>

#include "platform/foundation/core/result.hpp"

namespace foundation {

// What to do when the home folder does not exist yet: the host makes it (a first start sets the
// device up); a reader such as the widget program refuses, as it has nothing to read there.
enum class MissingHome { create, refuse };

// The home to use: `flag` (--home), else $TARN_HOME, else $XDG_STATE_HOME/tarn, else
// ~/.local/state/tarn. A missing folder is created with mode 0700, or is an error ("device home
// <path> does not exist") under MissingHome::refuse.
Result<std::filesystem::path> resolveDeviceHome(const std::optional<std::filesystem::path>& flag,
                                                MissingHome missing = MissingHome::create);

// The current device context's home (platform/device/device_context.hpp); set once at program start
// (a test sets a temporary one in its own context). Empty until set.
void setDeviceHome(std::filesystem::path home);
std::filesystem::path deviceHome();

}  // namespace foundation
