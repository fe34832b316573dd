#pragma once
// tarn-widget, the widget extension's stand-in: reads the activities that the Live Activity service
// holds in the device home (or one document file), decodes each, picks the views for its kind and
// situation and draws every presentation to PNG. It renders once and exits: there is no timeline,
// no refresh as the countdown runs, and nothing is tappable.

#include <filesystem>
#include <optional>
#include <ostream>

namespace tarn::widget {

struct WidgetOptions {
    std::optional<std::filesystem::path> home;      // --home; else the usual search (device_home.hpp)
    std::filesystem::path mainBundle;               // --main-bundle
    std::filesystem::path out;                      // --out: the folder of the pictures (created)
    std::optional<std::filesystem::path> document;  // --document: one document instead of the store
};

// Prints each picture's path on `out`, one a line, and every failure on `err`. Answers 0 when every
// picture was written, or when there is nothing to draw (no store in the home, no activity running:
// said in one line on `err`); 1 when the program could not start (a home that does not exist among
// them) or an activity could not be drawn (the other activities are still drawn). It writes nothing
// but the pictures: it never makes a device home, a store or a container's temporary items.
int runWidget(const WidgetOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tarn::widget
