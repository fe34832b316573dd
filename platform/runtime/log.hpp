#pragma once
// Stands for the runtime's log: the script's console (console.log/info/debug to standard output,
// console.warn/error to standard error) and the runtime's own warnings, errors and faults (standard
// error, prefixed "tarn-runtime" and the level). Lines go through the logging core
// (platform/logging) on the channels Console and Runtime, where tests install a sink to read them.
// Callable from any thread.

#include <string_view>

#include "platform/logging/log.hpp"

namespace runtime {

enum class LogSource { Console, Runtime };
using LogLevel = logging::Level;

void log(LogSource source, LogLevel level, std::string_view text);
inline void logDebug(std::string_view text) { log(LogSource::Runtime, LogLevel::Debug, text); }
inline void logWarning(std::string_view text) { log(LogSource::Runtime, LogLevel::Warning, text); }
inline void logError(std::string_view text) { log(LogSource::Runtime, LogLevel::Error, text); }
inline void logFault(std::string_view text) { log(LogSource::Runtime, LogLevel::Fault, text); }

}  // namespace runtime
