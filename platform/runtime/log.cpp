#include "platform/runtime/log.hpp"

#include <cstdio>
#include <mutex>
#include <utility>

namespace runtime {
namespace {

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Fault: return "fault";
    }
    return "log";
}

void writeDefault(LogSource source, LogLevel level, std::string_view text) {
    if (source == LogSource::Console) {
        std::FILE* out = level == LogLevel::Info ? stdout : stderr;
        std::fprintf(out, "%.*s\n", static_cast<int>(text.size()), text.data());
        std::fflush(out);
        return;
    }
    std::fprintf(stderr, "tarn-runtime %s: %.*s\n", levelName(level), static_cast<int>(text.size()), text.data());
}

}  // namespace

void log(LogSource source, LogLevel level, std::string_view text) {
    std::lock_guard lock(sinkMutex());
    if (currentSink()) {
        currentSink()(source, level, text);
    } else {
        writeDefault(source, level, text);
    }
}

ScopedLogSink::ScopedLogSink(LogSink sink) {
    std::lock_guard lock(sinkMutex());
    previous_ = std::exchange(currentSink(), std::move(sink));
}

ScopedLogSink::~ScopedLogSink() {
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(previous_);
}

}  // namespace runtime
