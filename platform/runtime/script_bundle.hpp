#pragma once
// The script bundle a bridge loads, as the delegate's location hooks answer it: where it lies (the
// path names it in error reports) and, when whoever answered has read and checked its text already
// (the over-the-air update client checks an update against its manifest), that text. The bridge then
// evaluates exactly that text and never opens the file again, so that what was checked is what runs;
// given only a location, it reads the file itself.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace runtime {

struct ScriptBundle {
    ScriptBundle() = default;
    // A bundle the bridge reads from `location`.
    ScriptBundle(std::filesystem::path location) : url(std::move(location)) {}
    // A bundle whose text was read from `location` and checked.
    ScriptBundle(std::filesystem::path location, std::string checkedText)
        : url(std::move(location)), text(std::move(checkedText)) {}

    std::filesystem::path url;
    std::optional<std::string> text;  // none: the bridge reads the file at `url`
};

}  // namespace runtime
