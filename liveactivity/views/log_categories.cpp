#include "liveactivity/views/log_categories.hpp"

#include <string>

#include "platform/foundation/files/bundle.hpp"

namespace tarn {
namespace {

// Read once, when the first logger is made. A bundle without an identifier (a bare test binary) logs
// under the empty subsystem rather than stopping.
const std::string& subsystem() {
    static const std::string identifier = foundation::Bundle::main().bundleIdentifier().value_or("");
    return identifier;
}

}  // namespace

const oslog::Logger& viewCycle() {
    static const oslog::Logger logger(subsystem(), "viewcycle");
    return logger;
}

const oslog::Logger& statisticsLogger() {
    static const oslog::Logger logger(subsystem(), "statistics");
    return logger;
}

void logWidget(std::string_view text) {
    statisticsLogger().debug("Widget: %s", {oslog::Private(text)});
}

}  // namespace tarn
