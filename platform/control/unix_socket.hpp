#pragma once
// Small helpers the control socket's server and client share: an owned file descriptor, the address
// of a socket file, and the peer's user id. Not a platform part; only the control socket uses it.

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/core/result.hpp"

namespace control::detail {

class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.fd_, -1));
        }
        return *this;
    }
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset(int fd = -1);

  private:
    int fd_ = -1;
};

// The address of the socket file at `path`; an error when the path does not fit an address.
foundation::Result<sockaddr_un> socketAddress(const std::filesystem::path& path);

// The user id of the process at the other end of a connected Unix socket.
std::optional<uid_t> peerUid(int fd);

// "<what>: <text of errno>".
std::string errnoMessage(std::string_view what);

}  // namespace control::detail
