/*
 * Turns a Logger call into one unified-log line. A debug entry is dropped unless TARN_OSLOG_DEBUG
 * lists the subsystem. Each "%s" is filled from the arguments in order, and private ones are
 * masked unless TARN_OSLOG_PRIVATE_DATA is "1". The framed line then goes to the logging core on
 * standard error. Both variables are read again on every call, so a change takes effect with the
 * next entry.
 */
#include "platform/oslog/logger.hpp"

#include <cstdlib>

#include "platform/logging/log.hpp"

namespace oslog {
namespace {

bool environmentFlag(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::string_view(value) == "1";
}

// Items are split on commas and must match exactly, with no trimming. For subsystem "net", the
// value "ui,net" matches on its second item, while "ui, net" never matches because of the space. A
// trailing comma or an empty item matches nothing.
bool debugEnabledFor(std::string_view subsystem) {
    const char* value = std::getenv("TARN_OSLOG_DEBUG");
    if (value == nullptr) {
        return false;
    }
    std::string_view list(value);
    while (!list.empty()) {
        const auto comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        if (item == "*" || item == subsystem) {
            return true;
        }
        // With no comma left, the list becomes empty and the loop ends after its last item.
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return false;
}

const char* typeName(OSLogType type) {
    switch (type) {
        case OSLogType::debug:
            return "Debug";
        case OSLogType::info:
            return "Info";
        case OSLogType::defaultType:
            return "Default";
        case OSLogType::error:
            return "Error";
        case OSLogType::fault:
            return "Fault";
    }
    // Reached only by a value outside the enumerators, which is then framed as Default.
    return "Default";
}

logging::Level levelOf(OSLogType type) {
    switch (type) {
        case OSLogType::debug:
            return logging::Level::Debug;
        case OSLogType::info:
            return logging::Level::Info;
        case OSLogType::defaultType:
            return logging::Level::Notice;
        case OSLogType::error:
            return logging::Level::Error;
        case OSLogType::fault:
            return logging::Level::Fault;
    }
    return logging::Level::Notice;
}

// The message with every "%s" replaced by its argument in order; a "%s" beyond the arguments
// gives nothing.
std::string formatted(std::string_view format, std::initializer_list<LogArgument> arguments,
                      bool revealPrivate) {
    std::string out;
    auto next = arguments.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A "%" that is not followed by "s", including one at the very end, is copied as it
        // stands.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            if (next != arguments.end()) {
                out += revealPrivate || next->isPublic ? next->text : std::string_view("<private>");
                ++next;
            }
            // Skips the "s" even when no argument is left. So "a %s b %s" with the single argument
            // Public("x") gives "a x b ".
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

}  // namespace

Logger::Logger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

bool Logger::isEnabled(OSLogType type) const {
    // Only debug is gated; every other type is always enabled.
    return type != OSLogType::debug || debugEnabledFor(subsystem_);
}

void Logger::log(OSLogType type, std::string_view format, std::initializer_list<LogArgument> arguments) const {
    if (!isEnabled(type)) {
        return;
    }
    // Formatting happens after the check, so a disabled debug entry builds no text.
    const std::string message = formatted(format, arguments, environmentFlag("TARN_OSLOG_PRIVATE_DATA"));
    const std::string line = "[" + subsystem_ + ":" + category_ + "] <" + typeName(type) + "> " + message;
    // The record carries both the bare message and the framed line, so a sink can read either one.
    logging::write({logging::Channel::Unified, levelOf(type), logging::Stream::StandardError, message, line});
}

}  // namespace oslog
