/*
 * Sends one message over the control socket and returns the host's answer text. It connects with a
 * blocking connect bounded by a send time-out, checks that the peer runs as this process's
 * effective user, then switches to non-blocking I/O. Sending and reading then share one deadline,
 * with waitFor doing each wait. Shutting down the sending side tells the host the request is
 * complete, and reading runs until the host closes. An error answer becomes an error, and an ok
 * answer returns its text.
 */
#include "platform/control/control_socket_client.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/control/control_socket.hpp"
#include "platform/control/unix_socket.hpp"

namespace control {
namespace {

using Clock = std::chrono::steady_clock;
using detail::UniqueFd;

// Waits for `events` until the deadline; false on time-out.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // Rounded up, so 0.3 ms left polls for 1 ms instead of spinning on 0; zero or less means
        // the deadline has passed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd entry{fd, events, 0};
        const int rc = ::poll(&entry, 1, static_cast<int>(left));
        if (rc > 0) {
            return true;
        }
        // EINTR retries with the time left recomputed, and a poll that returns 0 loops until that
        // time is gone; any other poll error counts as a time-out.
        if (rc < 0 && errno != EINTR) {
            return false;
        }
    }
}

// For example 1500 ms gives 1 s and 500000 µs.
timeval asTimeval(std::chrono::milliseconds duration) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(duration.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((duration.count() % 1000) * 1000);
    return value;
}

}  // namespace

foundation::Result<std::string> sendControlMessage(const std::filesystem::path& home,
                                                   std::string_view message,
                                                   std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    const std::filesystem::path path = controlSocketPath(home);
    const std::string timedOut =
        "timed out after " + std::to_string(timeout.count()) + " ms waiting for the host on " + path.string();
    auto address = detail::socketAddress(path);
    if (!address) {
        return address.error();
    }
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) {
        return foundation::Error{detail::errnoMessage("cannot create a socket")};
    }
    // A blocking connect that gives up with the time-out: a busy host's backlog makes it wait.
    const timeval sendTimeout = asTimeval(std::max(timeout, std::chrono::milliseconds(1)));
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof(sendTimeout));
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address.value()), sizeof(sockaddr_un)) != 0) {
        // ENOENT means no socket file and ECONNREFUSED means nobody accepts on it; both are
        // reported as no host.
        if (errno == ENOENT || errno == ECONNREFUSED) {
            return foundation::Error{"no host is listening on " + path.string()};
        }
        if (errno == EAGAIN || errno == ETIMEDOUT || errno == EINPROGRESS) {
            return foundation::Error{timedOut};
        }
        return foundation::Error{detail::errnoMessage("cannot connect to " + path.string())};
    }
    // Checked before any byte is sent; a peer whose user cannot be read is refused too.
    const auto server = detail::peerUid(fd.get());
    if (!server || *server != ::geteuid()) {
        return foundation::Error{path.string() + " belongs to another user; nothing sent"};
    }
    // From here on every wait goes through waitFor, so the whole exchange keeps the one deadline.
    if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK) != 0) {
        return foundation::Error{detail::errnoMessage("cannot set up the socket")};
    }

    std::size_t sent = 0;
    while (sent < message.size()) {
        // MSG_NOSIGNAL makes a closed peer an EPIPE error rather than a SIGPIPE.
        const ssize_t n = ::send(fd.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n >= 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(fd.get(), POLLOUT, deadline)) {
                return foundation::Error{timedOut};
            }
            continue;
        }
        // The host stopped reading (it may have answered already, e.g. a request too large): read on.
        break;
    }
    ::shutdown(fd.get(), SHUT_WR);
    // Once the whole request is out, the host may act on it even if its answer comes too late.
    const std::string timedOutAfterSending = timedOut + "; the event may still be delivered";

    // Collects the answer until the host closes, which read reports as 0.
    std::string reply;
    char chunk[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof(chunk));
        if (n > 0) {
            reply.append(chunk, static_cast<std::size_t>(n));
            // The host keeps its answers within the limit; a peer sending without end is cut off.
            if (reply.size() > maxControlAnswerBytes) {
                return foundation::Error{"the host's answer is larger than " +
                                         std::to_string(maxControlAnswerBytes) + " bytes"};
            }
            continue;
        }
        if (n == 0) {
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(fd.get(), POLLIN, deadline)) {
                return foundation::Error{timedOutAfterSending};
            }
            continue;
        }
        return foundation::Error{detail::errnoMessage("lost the connection to the host")};
    }

    // The host closed before even a status line.
    if (reply.empty()) {
        return foundation::Error{"the host closed the connection without answering"};
    }
    auto decoded = decodeControlAnswer(reply);
    if (!decoded) {
        return decoded.error();
    }
    // The text of an error answer becomes the error's message.
    if (decoded.value().status == ControlStatus::Error) {
        return foundation::Error{std::move(decoded.value().text)};
    }
    return std::move(decoded.value().text);
}

}  // namespace control
