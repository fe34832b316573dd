#pragma once
// The logging core behind every log of the process: NSLog, the Live Activity service's lines, the
// JavaScript UI runtime's log and the script's console, the platform services' lines, the unified
// log and the plain diagnostics of the platform stand-ins. Each front end formats its own line (its
// text is its contract) and hands it here as a record; the core decides where it goes.
//
// With no sink installed, a record's line and a newline go to its stream (standard output or
// standard error) with one write, so lines of threads that log at once never interleave. While one
// or more sinks are installed (tests), every record goes to each of them instead, in the order of
// installation, and nothing is written to the streams. Callable from any thread; records are handed
// over one at a time under one lock, so a sink must not log.

#include <functional>
#include <string_view>

namespace logging {

// Which front end wrote a record.
enum class Channel { NSLog, ActivityKit, Runtime, Console, Service, Unified, Diagnostic };

// How severe a record is; a front end without levels writes Notice.
enum class Level { Debug, Info, Notice, Warning, Error, Fault };

enum class Stream { StandardOutput, StandardError };

struct Record {
    Channel channel;
    Level level;
    Stream stream;
    std::string_view message;  // the caller's text, before the front end frames it
    std::string_view line;     // the whole line as written, without its newline
};

using Sink = std::function<void(const Record&)>;

void write(const Record& record);

// A line of a platform stand-in that reports a failure it cannot answer (an unreadable resource),
// written to standard error as it is.
inline void writeDiagnostic(std::string_view line) {
    write({Channel::Diagnostic, Level::Error, Stream::StandardError, line, line});
}

// Installs a sink for the lifetime of the object; sinks installed at the same time each get every record.
class ScopedSink {
  public:
    explicit ScopedSink(Sink sink);
    ~ScopedSink();
    ScopedSink(const ScopedSink&) = delete;
    ScopedSink& operator=(const ScopedSink&) = delete;

  private:
    Sink sink_;
};

}  // namespace logging
