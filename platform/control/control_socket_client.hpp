#pragma once
// The sender's end of the control socket (see control_socket.hpp), as `tarn-host send` uses it:
// one message to the host running on a device home, and its answer.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/foundation/core/result.hpp"

namespace control {

// Sends `message` to the host listening on controlSocketPath(home) and waits at most `timeout` for
// the whole exchange. An "ok" answer gives its text; an "error" answer gives an error with its text;
// so do no listening host, a socket of another user, a time-out and a malformed answer. A time-out
// after the whole request went out says that the event may still be delivered.
foundation::Result<std::string> sendControlMessage(
    const std::filesystem::path& home, std::string_view message,
    std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace control
