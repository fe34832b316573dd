#pragma once
// The control socket file of one device home, held by one host: `host.sock` with mode 0600, and the
// lock `host.sock.lock` that makes that host the only one. Part of the server
// (control_socket_server.hpp), not used on its own.

#include <sys/types.h>

#include <filesystem>

#include "platform/control/unix_socket.hpp"
#include "platform/foundation/core/result.hpp"

namespace control::detail {

class ListeningSocket {
  public:
    // Takes the home's lock and listens on `socketPath` (in `home`). A socket file left by a dead
    // host is replaced; a live host's socket is never taken over; anything else at the path is left
    // alone and reported.
    static foundation::Result<ListeningSocket> open(const std::filesystem::path& home,
                                                    const std::filesystem::path& socketPath);

    ListeningSocket(ListeningSocket&&) = default;
    ListeningSocket& operator=(ListeningSocket&&) = delete;
    ~ListeningSocket() { close(); }

    // Non-blocking, ready for accept4.
    int fd() const { return listenFd_.get(); }

    // Removes the socket file if it is still the one bound here, then gives up the lock (never
    // before). Idempotent.
    void close();

  private:
    ListeningSocket() = default;

    std::filesystem::path socketPath_;
    dev_t socketDevice_ = 0;
    ino_t socketInode_ = 0;
    UniqueFd lockFd_;
    UniqueFd listenFd_;
};

}  // namespace control::detail
