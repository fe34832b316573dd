/*
 * Holds what both ends share: the socket path under a home directory, and the status line that
 * opens an answer.
 */
#include "platform/control/control_socket.hpp"

namespace control {

std::filesystem::path controlSocketPath(const std::filesystem::path& home) {
    return home / "host.sock";
}

std::string encodeControlAnswer(const ControlAnswer& answer) {
    return (answer.status == ControlStatus::Ok ? "ok\n" : "error\n") + answer.text;
}

foundation::Result<ControlAnswer> decodeControlAnswer(std::string_view bytes) {
    // The status line must match exactly: "ok\nDone" gives Ok with "Done", while "OK\n" is
    // malformed.
    if (bytes.starts_with("ok\n")) {
        return ControlAnswer::ok(std::string(bytes.substr(3)));
    }
    if (bytes.starts_with("error\n")) {
        return ControlAnswer::error(std::string(bytes.substr(6)));
    }
    return foundation::Error{"malformed answer from the host"};
}

}  // namespace control
