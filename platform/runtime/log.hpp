#pragma once
// Stands for the runtime's log: the script's console (console.log/info/debug to standard output,
// console.warn/error to standard error) and the runtime's own warnings, errors and faults (standard
// error, prefixed "tarn-runtime" and the level). Tests replace the sink to read what was logged.
// Callable from any thread; the sink is called under a lock, one line at a time.

#include <functional>
#include <string>
#include <string_view>

namespace runtime {

enum class LogSource { Console, Runtime };
enum class LogLevel { Debug, Info, Warning, Error, Fault };

using LogSink = std::function<void(LogSource, LogLevel, std::string_view)>;

void log(LogSource source, LogLevel level, std::string_view text);
inline void logDebug(std::string_view text) { log(LogSource::Runtime, LogLevel::Debug, text); }
inline void logWarning(std::string_view text) { log(LogSource::Runtime, LogLevel::Warning, text); }
inline void logError(std::string_view text) { log(LogSource::Runtime, LogLevel::Error, text); }
inline void logFault(std::string_view text) { log(LogSource::Runtime, LogLevel::Fault, text); }

// Replaces the sink for the lifetime of the object (tests); the previous sink comes back after.
class ScopedLogSink {
public:
    explicit ScopedLogSink(LogSink sink);
    ~ScopedLogSink();
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    LogSink previous_;
};

}  // namespace runtime
