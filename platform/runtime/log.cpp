/*
 * Routes one log line to the logging core: script console text goes out unchanged on the Console
 * channel, and runtime text gets a "tarn-runtime <level>: " prefix on the Runtime channel.
 */
#include "platform/runtime/log.hpp"

#include <string>

namespace runtime {
namespace {

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Notice:
            return "notice";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Fault: return "fault";
    }
    return "log";
}

}  // namespace

void log(LogSource source, LogLevel level, std::string_view text) {
    // Only Info goes to standard output; every other console level, Debug included, goes to
    // standard error.
    if (source == LogSource::Console) {
        const auto stream =
            level == LogLevel::Info ? logging::Stream::StandardOutput : logging::Stream::StandardError;
        logging::write({logging::Channel::Console, level, stream, text, text});
        return;
    }
    // E.g. a warning "bad prop" becomes "tarn-runtime warning: bad prop".
    const std::string line = std::string("tarn-runtime ") + levelName(level) + ": " + std::string(text);
    logging::write({logging::Channel::Runtime, level, logging::Stream::StandardError, text, line});
}

}  // namespace runtime
