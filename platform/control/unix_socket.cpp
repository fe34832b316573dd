/*
 * Implements the control socket's helpers: a descriptor closed on replacement, a Unix socket
 * address built from a path, the peer's user id, and an errno message.
 */
#include "platform/control/unix_socket.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace control::detail {

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

foundation::Result<sockaddr_un> socketAddress(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // sun_path must also hold the closing NUL, so a path exactly sizeof(sun_path) bytes long is
    // refused.
    if (text.size() >= sizeof(address.sun_path)) {
        return foundation::Error{"socket path " + text + " is longer than " +
                                 std::to_string(sizeof(address.sun_path) - 1) + " bytes"};
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

std::optional<uid_t> peerUid(int fd) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    // A short credential reply counts as failure, so a partly filled ucred is never read.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials)) {
        return std::nullopt;
    }
    return credentials.uid;
}

std::string errnoMessage(std::string_view what) {
    // Reads errno when called, so call it straight after the failing call.
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace control::detail
