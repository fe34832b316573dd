/*
 * Writes each record's line and its newline to the descriptor chosen by the record's stream.
 */
#include "platform/logging/descriptor_sink.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace logging {

void writeLine(int fd, std::string_view line) {
    std::string bytes;
    bytes.reserve(line.size() + 1);
    bytes.append(line);
    bytes.push_back('\n');
    std::string_view rest = bytes;
    while (!rest.empty()) {
        // Line and newline share one buffer, so one write usually sends both.
        const ssize_t written = ::write(fd, rest.data(), rest.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // On a short write, only the remainder is sent again: 10 bytes written of 16 leave 6.
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

Sink descriptorSink(int standardOutput, int standardError) {
    return [standardOutput, standardError](const Record& record) {
        writeLine(record.stream == Stream::StandardOutput ? standardOutput : standardError, record.line);
    };
}

}  // namespace logging
