#pragma once
// Stands for the unified log's Logger (os framework): a logger made from a subsystem and a category,
// with log types and private arguments. Here an entry is one line on standard error,
// "[<subsystem>:<category>] <<Type>> <message>", written through the logging core (platform/logging)
// on the channel Unified, where tests install a sink to read it. What it does not do: persist,
// stream or filter logs like the platform's store.
//
// Debug messages are off unless the environment variable TARN_OSLOG_DEBUG names the logger's
// subsystem (a comma-separated list, or "*" for all), as the platform enables debug per subsystem.
// Private arguments are written as "<private>" unless TARN_OSLOG_PRIVATE_DATA=1, as the platform
// reveals private data only when told to.

#include <initializer_list>
#include <string>
#include <string_view>

namespace oslog {

enum class OSLogType { debug, info, defaultType, error, fault };

// An argument of a log message; dynamic texts are private unless marked public, as on the platform.
struct LogArgument {
    std::string_view text;
    bool isPublic = false;
};
inline LogArgument Private(std::string_view text) { return {text, false}; }
inline LogArgument Public(std::string_view text) { return {text, true}; }

class Logger {
public:
    Logger(std::string subsystem, std::string category);

    const std::string& subsystem() const { return subsystem_; }
    const std::string& category() const { return category_; }

    bool isEnabled(OSLogType type) const;

    // Writes one entry when the type is enabled, every "%s" of the format replaced by the next
    // argument; formats nothing otherwise. Never reports an error.
    void log(OSLogType type, std::string_view format, std::initializer_list<LogArgument> arguments) const;
    void debug(std::string_view format, std::initializer_list<LogArgument> arguments) const {
        log(OSLogType::debug, format, arguments);
    }

private:
    std::string subsystem_;
    std::string category_;
};

}  // namespace oslog
