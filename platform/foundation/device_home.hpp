#pragma once
// The simulated device: one home folder that the host and the widget program share (device profile,
// Live Activity store, app-group containers, script-bundle updates, control socket). On a phone these
// places are implicit; here a program sets the home once at start and the stand-ins read it.

#include <filesystem>
#include <optional>

#include "platform/foundation/result.hpp"

namespace foundation {

// The home to use: `flag` (--home), else $TARN_HOME, else $XDG_STATE_HOME/tarn, else
// ~/.local/state/tarn. The folder is created with mode 0700 when missing.
Result<std::filesystem::path> resolveDeviceHome(const std::optional<std::filesystem::path>& flag);

// The process's device home; set once at program start (tests set their own temporary one).
void setDeviceHome(std::filesystem::path home);
const std::filesystem::path& deviceHome();

}  // namespace foundation
