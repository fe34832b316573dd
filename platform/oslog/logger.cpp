#include "platform/oslog/logger.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace oslog {
namespace {

std::mutex sinkMutex;
std::vector<LogEntry>* capturedEntries = nullptr;

bool environmentFlag(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::string_view(value) == "1";
}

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
    return "Default";
}

}  // namespace

std::string LogEntry::message(bool revealPrivate) const {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            if (next < arguments.size()) {
                out += revealPrivate || argumentIsPublic[next] ? arguments[next] : std::string("<private>");
            }
            ++next;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

Logger::Logger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

bool Logger::isEnabled(OSLogType type) const {
    return type != OSLogType::debug || debugEnabledFor(subsystem_);
}

void Logger::log(OSLogType type, std::string_view format, std::initializer_list<LogArgument> arguments) const {
    if (!isEnabled(type)) {
        return;
    }
    LogEntry entry{subsystem_, category_, type, std::string(format), {}, {}};
    for (const LogArgument& argument : arguments) {
        entry.arguments.emplace_back(argument.text);
        entry.argumentIsPublic.push_back(argument.isPublic);
    }

    std::lock_guard lock(sinkMutex);
    if (capturedEntries != nullptr) {
        capturedEntries->push_back(std::move(entry));
        return;
    }
    const std::string line = "[" + subsystem_ + ":" + category_ + "] <" + typeName(type) + "> " +
                             entry.message(environmentFlag("TARN_OSLOG_PRIVATE_DATA")) + "\n";
    // One write per entry keeps lines whole when several threads log.
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

ScopedLogCapture::ScopedLogCapture() {
    std::lock_guard lock(sinkMutex);
    capturedEntries = new std::vector<LogEntry>();
}

ScopedLogCapture::~ScopedLogCapture() {
    std::lock_guard lock(sinkMutex);
    delete capturedEntries;
    capturedEntries = nullptr;
}

std::vector<LogEntry> ScopedLogCapture::entries() const {
    std::lock_guard lock(sinkMutex);
    return capturedEntries != nullptr ? *capturedEntries : std::vector<LogEntry>{};
}

}  // namespace oslog
