#include "platform/services/service_log.hpp"

#include <cstdio>
#include <memory>
#include <mutex>

namespace services {
namespace {

std::mutex sinkMutex;
ServiceLog::Sink currentSink;

bool isBare(std::string_view value) {
    if (value.empty()) {
        return false;
    }
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f || c == '"' || c == '\\' || c == '=') {
            return false;
        }
    }
    return true;
}

void appendValue(std::string& line, std::string_view value) {
    if (isBare(value)) {
        line += value;
        return;
    }
    line += '"';
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': line += "\\\""; break;
            case '\\': line += "\\\\"; break;
            case '\n': line += "\\n"; break;
            case '\r': line += "\\r"; break;
            case '\t': line += "\\t"; break;
            default:
                if (byte < 0x20 || byte == 0x7f) {
                    static constexpr char digits[] = "0123456789abcdef";
                    line += "\\x";
                    line += digits[byte >> 4];
                    line += digits[byte & 0xf];
                } else {
                    line += c;
                }
        }
    }
    line += '"';
}

}  // namespace

std::string ServiceLog::formatLine(std::string_view service, std::string_view operation,
                                   const std::vector<LogField>& fields) {
    std::string line = "service=";
    appendValue(line, service);
    line += " op=";
    appendValue(line, operation);
    for (const auto& field : fields) {
        line += ' ';
        line += field.key;
        line += '=';
        appendValue(line, field.value);
    }
    return line;
}

void ServiceLog::write(std::string_view service, std::string_view operation, const std::vector<LogField>& fields) {
    const std::string line = formatLine(service, operation, fields);
    std::lock_guard lock(sinkMutex);
    if (currentSink) {
        currentSink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

ServiceLog::Sink ServiceLog::setSink(Sink sink) {
    std::lock_guard lock(sinkMutex);
    std::swap(currentSink, sink);
    return sink;
}

struct ScopedServiceLogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

ScopedServiceLogCapture::ScopedServiceLogCapture() : state_(std::make_shared<State>()) {
    previous_ = ServiceLog::setSink([state = state_](std::string_view line) {
        std::lock_guard lock(state->mutex);
        state->lines.emplace_back(line);
    });
}

ScopedServiceLogCapture::~ScopedServiceLogCapture() {
    ServiceLog::setSink(std::move(previous_));
}

std::vector<std::string> ScopedServiceLogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

std::vector<std::string> ScopedServiceLogCapture::linesOf(std::string_view service) const {
    const std::string prefix = "service=" + std::string(service) + " ";
    std::vector<std::string> matching;
    for (auto& line : lines()) {
        if (line.starts_with(prefix)) {
            matching.push_back(std::move(line));
        }
    }
    return matching;
}

}  // namespace services
