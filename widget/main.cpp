// tarn-widget: draws the Live Activities of the simulated device as the widget extension presents
// them (see widget_program.hpp).
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "widget/widget_program.hpp"

int main(int argc, char** argv) {
    CLI::App app{"Draws the Live Activities of the simulated device to PNG, as the widget extension shows them: "
                 "<activity id>-<presentation>.png for the lock screen, the expanded Dynamic Island and its "
                 "two compact regions.",
                 "tarn-widget"};
    std::string home;
    std::string mainBundle = TARN_RESOURCES_DIR;
    std::string out;
    std::string document;
    app.add_option("--home", home, "the device home (else $TARN_HOME, $XDG_STATE_HOME/tarn, ~/.local/state/tarn)");
    app.add_option("--main-bundle", mainBundle, "the main bundle's resources folder")->capture_default_str();
    app.add_option("--out", out, "the folder for the pictures (created when missing)")->required();
    app.add_option("--document", document,
                   "draw this activity document instead of the running activities; its file name without "
                   "the extension stands for the activity id");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 prints the help or the error; a wrong command line answers 2, the usage convention,
        // instead of CLI11's own codes.
        const int status = app.exit(error);
        return status == static_cast<int>(CLI::ExitCodes::Success) ? 0 : 2;
    }

    tarn::widget::WidgetOptions options;
    if (app.count("--home") > 0) {
        options.home = home;
    }
    options.mainBundle = mainBundle;
    options.out = out;
    if (app.count("--document") > 0) {
        options.document = document;
    }
    return tarn::widget::runWidget(options, std::cout, std::cerr);
}
