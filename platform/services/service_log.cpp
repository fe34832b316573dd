/*
 * Builds the one-line record of a service call and hands it to the logging core. formatLine writes
 * service and op first, then each field in the order given, running every value, but not the keys,
 * through appendValue. write formats the line and sends it at Notice level on the Service channel
 * to standard error.
 */
#include "platform/services/service_log.hpp"

#include "platform/logging/log.hpp"

namespace services {
namespace {

// An empty value is never bare, so it shows as ""; a blank, '=' or quote left bare would make the
// line split wrongly.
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
                // Remaining control bytes become \x and two lowercase hex digits, e.g. byte 0x1b
                // gives \x1b; bytes from 0x80 up pass through unchanged inside the quotes.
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
    logging::write(
        {logging::Channel::Service, logging::Level::Notice, logging::Stream::StandardError, line, line});
}

}  // namespace services
