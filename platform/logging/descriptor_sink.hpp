#pragma once
// Writes records to file descriptors: a record's line and a newline with one write (repeated only
// for what a short write left over), to the descriptor of its stream. The process's own streams use
// it when no sink is installed; a test gives it descriptors of its own to read back the bytes.

#include <string_view>

#include "platform/logging/log.hpp"

namespace logging {

// The line and its newline to `fd`; nothing is reported when the descriptor is gone, since a log
// call has nowhere to report that.
void writeLine(int fd, std::string_view line);

Sink descriptorSink(int standardOutput, int standardError);

}  // namespace logging
