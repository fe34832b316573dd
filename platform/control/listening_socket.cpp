#include "platform/control/listening_socket.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace control::detail {
namespace {

// A socket at `path` that accepts a connection belongs to a live host.
bool isLiveSocket(const std::filesystem::path& path) {
    auto address = socketAddress(path);
    if (!address) {
        return false;
    }
    UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!probe) {
        return false;
    }
    const int rc =
        ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address.value()), sizeof(sockaddr_un));
    return rc == 0 || errno == EAGAIN || errno == EINPROGRESS;
}

// Binds a listening socket at `path` with mode 0600: bound inside a fresh 0700 folder next to it,
// so no other user can reach it before its mode is set, then renamed into place (which replaces a
// stale socket file in one step).
foundation::Result<UniqueFd> bindPrivately(const std::filesystem::path& home,
                                           const std::filesystem::path& path) {
    std::string folder = (home / ".host.sock.XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        return foundation::Error{errnoMessage("cannot create a private folder in " + home.string())};
    }
    const std::filesystem::path bound = std::filesystem::path(folder) / "s";
    struct Cleanup {
        std::filesystem::path bound, folder;
        ~Cleanup() {
            ::unlink(bound.c_str());
            ::rmdir(folder.c_str());
        }
    } cleanup{bound, folder};

    auto address = socketAddress(bound);
    if (!address) {
        return address.error();
    }
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) {
        return foundation::Error{errnoMessage("cannot create a socket")};
    }
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address.value()), sizeof(sockaddr_un)) != 0) {
        return foundation::Error{errnoMessage("cannot bind " + bound.string())};
    }
    if (::chmod(bound.c_str(), 0600) != 0 || ::listen(fd.get(), 16) != 0) {
        return foundation::Error{errnoMessage("cannot listen on " + bound.string())};
    }
    if (::rename(bound.c_str(), path.c_str()) != 0) {
        return foundation::Error{errnoMessage("cannot move the socket to " + path.string())};
    }
    return fd;
}

}  // namespace

foundation::Result<ListeningSocket> ListeningSocket::open(const std::filesystem::path& home,
                                                          const std::filesystem::path& socketPath) {
    // The longest path bound on the way must fit a socket address too.
    if (auto fits = socketAddress(home / ".host.sock.XXXXXX" / "s"); !fits) {
        return fits.error();
    }
    ListeningSocket socket;
    socket.socketPath_ = socketPath;
    const std::filesystem::path lockPath = socketPath.string() + ".lock";
    socket.lockFd_ = UniqueFd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!socket.lockFd_) {
        return foundation::Error{errnoMessage("cannot open " + lockPath.string())};
    }
    if (::flock(socket.lockFd_.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return foundation::Error{"a host is already listening on " + socketPath.string()};
        }
        return foundation::Error{errnoMessage("cannot lock " + lockPath.string())};
    }

    struct stat existing {};
    if (::lstat(socketPath.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            return foundation::Error{socketPath.string() + " exists and is not a socket; left alone"};
        }
        // With the lock ours, a socket here is a dead host's; a host that answers all the same is
        // not robbed of its socket.
        if (isLiveSocket(socketPath)) {
            return foundation::Error{"a host is already listening on " + socketPath.string()};
        }
    }

    auto listenFd = bindPrivately(home, socketPath);
    if (!listenFd) {
        return listenFd.error();
    }
    socket.listenFd_ = std::move(listenFd).value();
    struct stat bound {};
    if (::lstat(socketPath.c_str(), &bound) == 0) {
        socket.socketDevice_ = bound.st_dev;
        socket.socketInode_ = bound.st_ino;
    }
    return socket;
}

void ListeningSocket::close() {
    if (listenFd_) {
        // Only our own socket file goes; the lock is given up after it, never before.
        struct stat current {};
        if (::lstat(socketPath_.c_str(), &current) == 0 && current.st_dev == socketDevice_ &&
            current.st_ino == socketInode_) {
            ::unlink(socketPath_.c_str());
        }
        listenFd_.reset();
    }
    lockFd_.reset();
}

}  // namespace control::detail
