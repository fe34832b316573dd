/*
 * Parses the host command line with CLI11 into HostOptions, or into the exit status to end with
 * when parsing stops the run.
 */
#include "app/host_options.hpp"

#include <CLI/CLI.hpp>

namespace tarn {

std::filesystem::path defaultMainBundle() { return TARN_DEFAULT_MAIN_BUNDLE; }

std::variant<HostOptions, int> parseHostOptions(int argc, char** argv) {
    HostOptions options;
    // Prefilled with the compiled-in default, so leaving out --main-bundle keeps it, and the help
    // text shows it.
    std::string mainBundle = defaultMainBundle().string();
    std::string home;
    CLI::App app{"tarn-host: the Tarn application host; runs the script bundle of the main bundle"};
    app.add_option("--main-bundle", mainBundle, "the main bundle folder (holds main.jsbundle)")
        ->check(CLI::ExistingDirectory)
        ->capture_default_str();
    app.add_option("--home", home, "the simulated device home (else $TARN_HOME, $XDG_STATE_HOME/tarn, ~/.local/state/tarn)");
    app.add_flag("--exit-when-idle", options.exitWhenIdle,
                 "exit once the script has nothing pending: 0, or 1 after a script error");
    app.footer("A running host takes operating-system events from\n"
               "  tarn-host send [--home DIR] EVENT ...   (tarn-host send --help lists the events)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Prints the help, or the error with a hint; a wrong command line ends with the usage
        // convention's status 2, not CLI11's own codes.
        const int status = app.exit(error);
        // --help surfaces as a ParseError whose exit code is Success, which gives 0; any other
        // parse error gives 2.
        return status == static_cast<int>(CLI::ExitCodes::Success) ? 0 : 2;
    }
    // Made absolute against the current directory at parse time, so "res" given from /tmp becomes
    // /tmp/res.
    options.mainBundle = std::filesystem::absolute(mainBundle);
    // An empty --home counts as not given and leaves home unset.
    if (!home.empty()) options.home = home;
    return options;
}

}  // namespace tarn
