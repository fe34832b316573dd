#pragma once
// The command line of tarn-host: --main-bundle DIR (default: the repository's resources/ folder),
// --home DIR (the simulated device home, resolved as the device home rules say) and --exit-when-idle.

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace tarn {

struct HostOptions {
    std::filesystem::path mainBundle;
    std::optional<std::filesystem::path> home;
    bool exitWhenIdle = false;
};

// The default main bundle compiled into the program.
std::filesystem::path defaultMainBundle();

// Parses the arguments. On --help (0) or a bad argument (2), answers the exit status to end with
// (the message is printed already).
std::variant<HostOptions, int> parseHostOptions(int argc, char** argv);

}  // namespace tarn
