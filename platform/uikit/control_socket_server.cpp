#include "platform/uikit/control_socket_server.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/uikit/unix_socket.hpp"

namespace uikit {

using detail::errnoMessage;
using detail::UniqueFd;
using Clock = std::chrono::steady_clock;

namespace {

// Time left to hand over an answer once the exchange itself has timed out or been refused.
constexpr std::chrono::milliseconds answerGrace{1000};
// With every connection taken, one still sending its request is closed to make room only once it has
// been open this long: a client that has just connected gets the time to send.
constexpr std::chrono::milliseconds minimumAgeToMakeRoom{200};

struct Connection {
    enum class Phase {
        Reading,   // collecting the request until the client's end of input
        Waiting,   // the handler has it
        Writing,   // sending the answer
        Draining,  // answer sent; reading what an oversized or refused client still sends, to EOF
    };
    UniqueFd fd;
    Phase phase = Phase::Reading;
    Clock::time_point accepted;
    Clock::time_point deadline;
    std::string input;
    bool inputClosed = false;
    bool discardInput = false;
    std::string output;
    std::size_t written = 0;
};

// A socket at `path` that accepts a connection belongs to a live host.
bool isLiveSocket(const std::filesystem::path& path) {
    auto address = detail::socketAddress(path);
    if (!address) {
        return false;
    }
    UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!probe) {
        return false;
    }
    const int rc = ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address.value()), sizeof(sockaddr_un));
    return rc == 0 || errno == EAGAIN || errno == EINPROGRESS;
}

}  // namespace

// Whether the client at the other end of `fd` has closed its connection (not only its sending side).
bool clientHasGone(const UniqueFd& fd) {
    pollfd entry{fd.get(), 0, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR)) != 0;
}

struct ControlSocketServer::Core {
    std::filesystem::path socketPath;
    dev_t socketDevice = 0;
    ino_t socketInode = 0;
    UniqueFd lockFd;
    UniqueFd listenFd;
    UniqueFd wakeFd;
    std::weak_ptr<Core> weakSelf;
    ControlHandler handler;
    ControlServerOptions options;
    uid_t allowedUid = 0;

    std::thread thread;
    std::atomic<bool> stopping{false};
    bool stopped = false;  // under handlerMutex
    // Recursive, so that a handler may stop the server it runs for.
    std::recursive_mutex handlerMutex;

    // Requests waiting for the runner, oldest first, each with a copy of its connection's descriptor
    // so that the runner can see at the last moment whether the client is still there. At most one
    // task of the server is on the runner (`taskPosted`); `runner` is gone once the server stops.
    struct Queued {
        std::uint64_t id = 0;
        std::string request;
        UniqueFd client;
    };
    std::mutex queueMutex;
    dispatch::TaskRunnerRef runner;
    std::deque<Queued> queued;
    bool taskPosted = false;
    std::uint64_t handling = 0;  // the request whose handler runs; 0 for none

    std::mutex answersMutex;
    std::vector<std::pair<std::uint64_t, ControlAnswer>> answers;

    void wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(wakeFd.get(), &one, sizeof(one));
    }

    void deliver(std::uint64_t id, ControlAnswer answer) {
        {
            std::lock_guard lock(answersMutex);
            answers.emplace_back(id, std::move(answer));
        }
        wake();
    }

    // I/O thread: queues a whole request for the handler.
    void enqueue(std::uint64_t id, std::string request, int clientFd) {
        std::lock_guard lock(queueMutex);
        if (!runner) {
            return;
        }
        // Without a copy of the descriptor (out of descriptors) the hang-up is still seen by the
        // I/O thread, only later.
        queued.push_back({id, std::move(request), UniqueFd(::fcntl(clientFd, F_DUPFD_CLOEXEC, 0))});
        postTaskLocked();
    }

    void postTaskLocked() {
        if (!taskPosted && runner && !queued.empty()) {
            // A runner that has shut down takes no task: the requests wait until their exchange
            // times out, and the next request tries again.
            taskPosted = runner->post([core = weakSelf] {
                if (const auto self = core.lock()) {
                    self->handleNext();
                }
            });
        }
    }

    enum class Withdrawal { Dropped, Handling, Answered };
    // I/O thread: takes a request back whose client hung up or whose exchange timed out.
    Withdrawal withdraw(std::uint64_t id) {
        std::lock_guard lock(queueMutex);
        if (handling == id) {
            return Withdrawal::Handling;
        }
        const auto it =
            std::find_if(queued.begin(), queued.end(), [id](const Queued& q) { return q.id == id; });
        if (it == queued.end()) {
            return Withdrawal::Answered;
        }
        queued.erase(it);
        return Withdrawal::Dropped;
    }

    // Runner: hands the oldest request whose client is still there to the handler, then posts itself
    // again while requests wait.
    void handleNext() {
        Queued next;
        {
            std::lock_guard lock(queueMutex);
            taskPosted = false;
            while (!queued.empty() && clientHasGone(queued.front().client)) {
                queued.pop_front();
            }
            if (queued.empty()) {
                return;
            }
            next = std::move(queued.front());
            queued.pop_front();
            handling = next.id;
        }
        std::optional<ControlAnswer> reply;
        {
            std::lock_guard lock(handlerMutex);
            if (!stopped) {
                try {
                    reply = handler(next.request);
                } catch (const std::exception& e) {
                    reply = ControlAnswer::error(std::string("the host failed to handle the request: ") +
                                                 e.what());
                } catch (...) {
                    reply = ControlAnswer::error("the host failed to handle the request");
                }
            }
        }
        if (reply) {
            deliver(next.id, std::move(*reply));
        }
        std::lock_guard lock(queueMutex);
        handling = 0;
        postTaskLocked();
    }

    using Connections = std::map<std::uint64_t, Connection>;
    // I/O thread: the client has ended its request; it waits for the handler.
    void requestComplete(std::uint64_t id, Connection& connection);
    // I/O thread, with every connection taken: closes the oldest one still sending its request, if it
    // has had long enough, after reading what it sent. Answers whether there is room now.
    bool makeRoom(Connections& connections);

    void run();
};

namespace {

void answer(Connection& connection, const ControlAnswer& reply) {
    connection.output = encodeControlAnswer(reply);
    connection.written = 0;
    connection.phase = Connection::Phase::Writing;
}

// Reads what is there; false when the connection is to be closed.
bool readSome(Connection& connection, std::size_t maxRequestBytes) {
    char chunk[16 * 1024];
    // A few reads per turn, so one fast sender cannot hold the loop.
    for (int turn = 0; turn < 8; ++turn) {
        const ssize_t n = ::read(connection.fd.get(), chunk, sizeof(chunk));
        if (n > 0) {
            if (connection.discardInput) {
                continue;
            }
            connection.input.append(chunk, static_cast<std::size_t>(n));
            if (connection.input.size() > maxRequestBytes) {
                connection.input.clear();
                connection.input.shrink_to_fit();
                connection.discardInput = true;
                answer(connection, ControlAnswer::error("request larger than " + std::to_string(maxRequestBytes) +
                                                        " bytes"));
            }
            continue;
        }
        if (n == 0) {
            connection.inputClosed = true;
            return connection.phase != Connection::Phase::Draining;
        }
        if (errno == EINTR) {
            continue;
        }
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

// Writes what it can; false when the connection is to be closed.
bool writeSome(Connection& connection) {
    while (connection.written < connection.output.size()) {
        const ssize_t n = ::send(connection.fd.get(), connection.output.data() + connection.written,
                                 connection.output.size() - connection.written, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        connection.written += static_cast<std::size_t>(n);
    }
    ::shutdown(connection.fd.get(), SHUT_WR);
    if (connection.inputClosed) {
        return false;
    }
    // Closing with unread input would reset the connection and could lose the answer on the way. A
    // client that has its answer gets a moment to close, not the whole exchange.
    connection.phase = Connection::Phase::Draining;
    connection.discardInput = true;
    connection.deadline = std::min(connection.deadline, Clock::now() + answerGrace);
    return true;
}

}  // namespace

namespace {

using Connections = std::map<std::uint64_t, Connection>;

// The oldest connection still sending its request, or end().
Connections::iterator oldestUnfinishedRequest(Connections& connections) {
    auto oldest = connections.end();
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        if (it->second.phase == Connection::Phase::Reading &&
            (oldest == connections.end() || it->second.accepted < oldest->second.accepted)) {
            oldest = it;
        }
    }
    return oldest;
}

}  // namespace

void ControlSocketServer::Core::requestComplete(std::uint64_t id, Connection& connection) {
    connection.phase = Connection::Phase::Waiting;
    enqueue(id, std::move(connection.input), connection.fd.get());
}

bool ControlSocketServer::Core::makeRoom(Connections& connections) {
    const auto now = Clock::now();
    for (;;) {
        const auto oldest = oldestUnfinishedRequest(connections);
        if (oldest == connections.end() || now < oldest->second.accepted + minimumAgeToMakeRoom) {
            return false;
        }
        // What the client has sent by now may finish its request: then it waits for its answer.
        Connection& connection = oldest->second;
        if (!readSome(connection, options.maxRequestBytes)) {
            connections.erase(oldest);
            return true;
        }
        if (connection.phase == Connection::Phase::Reading && connection.inputClosed) {
            requestComplete(oldest->first, connection);
        }
        if (connection.phase != Connection::Phase::Reading) {
            continue;
        }
        answer(connection, ControlAnswer::error("too many connections are open: closed to serve another "
                                                "before this one sent its request"));
        writeSome(connection);  // one try; it is closed either way
        connections.erase(oldest);
        return true;
    }
}

void ControlSocketServer::Core::run() {
    Connections connections;
    std::uint64_t nextId = 1;
    std::vector<pollfd> fds;
    std::vector<std::uint64_t> ids;
    // Out of descriptors, the listening socket stays readable; pausing keeps the loop from spinning.
    auto acceptPausedUntil = Clock::time_point::min();

    while (!stopping.load()) {
        fds.clear();
        ids.clear();
        fds.push_back({wakeFd.get(), POLLIN, 0});
        const bool paused = Clock::now() < acceptPausedUntil;
        auto nearest = paused ? acceptPausedUntil : Clock::time_point::max();
        bool accepting = !paused;
        if (accepting && connections.size() >= options.maxConnections) {
            // Full: room comes only from a request unfinished for long enough (or from an exchange
            // that ends).
            const auto oldest = oldestUnfinishedRequest(connections);
            const auto closableAt = oldest == connections.end()
                                        ? Clock::time_point::max()
                                        : oldest->second.accepted + minimumAgeToMakeRoom;
            if (closableAt > Clock::now()) {
                accepting = false;
                nearest = std::min(nearest, closableAt);
            }
        }
        if (accepting) {
            fds.push_back({listenFd.get(), POLLIN, 0});
        }
        for (auto& [id, connection] : connections) {
            short events = 0;
            if (!connection.inputClosed && connection.phase != Connection::Phase::Waiting) {
                events |= POLLIN;
            }
            if (connection.phase == Connection::Phase::Writing) {
                events |= POLLOUT;
            }
            fds.push_back({connection.fd.get(), events, 0});
            ids.push_back(id);
            nearest = std::min(nearest, connection.deadline);
        }
        int timeoutMs = -1;
        if (nearest != Clock::time_point::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now());
            timeoutMs = static_cast<int>(std::max<std::int64_t>(0, left.count()));
        }
        if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) {
            break;
        }

        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto n = ::read(wakeFd.get(), &count, sizeof(count));
            std::vector<std::pair<std::uint64_t, ControlAnswer>> ready;
            {
                std::lock_guard lock(answersMutex);
                ready.swap(answers);
            }
            for (auto& [id, reply] : ready) {
                const auto it = connections.find(id);
                // A late answer for an exchange that already timed out is dropped.
                if (it != connections.end() && it->second.phase == Connection::Phase::Waiting) {
                    answer(it->second, reply);
                    if (!writeSome(it->second)) {
                        connections.erase(it);
                    }
                }
            }
        }

        if (accepting && (fds[1].revents & POLLIN)) {
            for (;;) {
                if (connections.size() >= options.maxConnections && !makeRoom(connections)) {
                    break;
                }
                UniqueFd fd(::accept4(listenFd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
                if (!fd) {
                    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                        acceptPausedUntil = Clock::now() + std::chrono::milliseconds(100);
                    }
                    break;
                }
                Connection connection;
                connection.fd = std::move(fd);
                connection.accepted = Clock::now();
                connection.deadline = connection.accepted + options.exchangeTimeout;
                const auto peer = detail::peerUid(connection.fd.get());
                if (!peer || *peer != allowedUid) {
                    connection.discardInput = true;
                    connection.deadline = Clock::now() + answerGrace;
                    answer(connection, ControlAnswer::error("connection refused: the peer is another user"));
                }
                connections.emplace(nextId++, std::move(connection));
            }
        }

        const std::size_t first = accepting ? 2 : 1;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const short revents = fds[first + i].revents;
            const auto it = connections.find(ids[i]);
            if (it == connections.end() || revents == 0) {
                continue;
            }
            Connection& connection = it->second;
            bool keep = true;
            if (connection.phase == Connection::Phase::Waiting) {
                // The client hung up while its request waits: the request goes too, unless its
                // handler has started; the answer has nowhere to go either way. (Readable input is no
                // sign of that: the request may have been finished while making room.)
                if (revents & (POLLHUP | POLLERR)) {
                    withdraw(ids[i]);
                    keep = false;
                }
            } else if (revents & (POLLIN | POLLHUP | POLLERR)) {
                keep = readSome(connection, options.maxRequestBytes);
            }
            if (keep && connection.phase == Connection::Phase::Reading && connection.inputClosed) {
                requestComplete(ids[i], connection);
            }
            if (keep && connection.phase == Connection::Phase::Writing && (revents & POLLOUT)) {
                keep = writeSome(connection);
            }
            if (!keep) {
                connections.erase(it);
            }
        }

        const auto now = Clock::now();
        for (auto it = connections.begin(); it != connections.end();) {
            Connection& connection = it->second;
            if (now < connection.deadline) {
                ++it;
                continue;
            }
            std::optional<ControlAnswer> reply;
            if (connection.phase == Connection::Phase::Reading) {
                reply = ControlAnswer::error("timed out waiting for the request");
            } else if (connection.phase == Connection::Phase::Waiting) {
                switch (withdraw(it->first)) {
                    case Withdrawal::Dropped:
                        reply = ControlAnswer::error("the host did not answer in time");
                        break;
                    case Withdrawal::Handling:
                        reply = ControlAnswer::error(
                            "the host is still handling the request and did not answer in time; the event "
                            "may "
                            "still be delivered");
                        break;
                    case Withdrawal::Answered:
                        // The answer is on its way to this thread: wait a moment more for it.
                        connection.deadline = now + answerGrace;
                        ++it;
                        continue;
                }
            }
            if (reply) {
                connection.discardInput = true;
                connection.deadline = now + answerGrace;
                answer(connection, *reply);
                if (writeSome(connection)) {
                    ++it;
                    continue;
                }
            }
            it = connections.erase(it);
        }
    }
}

namespace {

// Binds a listening socket at `path` with mode 0600: bound inside a fresh 0700 folder next to it,
// so no other user can reach it before its mode is set, then renamed into place (which replaces a
// stale socket file in one step).
foundation::Result<UniqueFd> bindPrivately(const std::filesystem::path& home, const std::filesystem::path& path) {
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

    auto address = detail::socketAddress(bound);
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

foundation::Result<std::unique_ptr<ControlSocketServer>> ControlSocketServer::listen(const std::filesystem::path& home,
                                                                                   dispatch::TaskRunnerRef runner,
                                                                                   ControlHandler handler,
                                                                                   ControlServerOptions options) {
    std::error_code ec;
    if (!std::filesystem::is_directory(home, ec)) {
        return foundation::Error{"device home " + home.string() + " is not a folder"};
    }
    auto core = std::make_shared<Core>();
    core->weakSelf = core;
    core->socketPath = controlSocketPath(home);
    core->runner = std::move(runner);
    core->handler = std::move(handler);
    core->options = options;
    core->allowedUid = options.allowedPeerUid.value_or(::geteuid());
    // The longest path bound on the way must fit a socket address too.
    if (auto fits = detail::socketAddress(home / ".host.sock.XXXXXX" / "s"); !fits) {
        return fits.error();
    }

    const std::filesystem::path lockPath = core->socketPath.string() + ".lock";
    core->lockFd = UniqueFd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!core->lockFd) {
        return foundation::Error{errnoMessage("cannot open " + lockPath.string())};
    }
    if (::flock(core->lockFd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return foundation::Error{"a host is already listening on " + core->socketPath.string()};
        }
        return foundation::Error{errnoMessage("cannot lock " + lockPath.string())};
    }

    struct stat existing {};
    if (::lstat(core->socketPath.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            return foundation::Error{core->socketPath.string() + " exists and is not a socket; left alone"};
        }
        // With the lock ours, a socket here is a dead host's; a host that answers all the same is
        // not robbed of its socket.
        if (isLiveSocket(core->socketPath)) {
            return foundation::Error{"a host is already listening on " + core->socketPath.string()};
        }
    }

    auto listenFd = bindPrivately(home, core->socketPath);
    if (!listenFd) {
        return listenFd.error();
    }
    core->listenFd = std::move(listenFd).value();
    struct stat bound {};
    if (::lstat(core->socketPath.c_str(), &bound) == 0) {
        core->socketDevice = bound.st_dev;
        core->socketInode = bound.st_ino;
    }
    core->wakeFd = UniqueFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!core->wakeFd) {
        ::unlink(core->socketPath.c_str());
        return foundation::Error{errnoMessage("cannot create an event descriptor")};
    }
    core->thread = std::thread([raw = core.get()] { raw->run(); });
    return std::unique_ptr<ControlSocketServer>(new ControlSocketServer(std::move(core)));
}

ControlSocketServer::ControlSocketServer(std::shared_ptr<Core> core) : core_(std::move(core)) {}

ControlSocketServer::~ControlSocketServer() {
    stop();
}

void ControlSocketServer::stop() {
    {
        std::lock_guard lock(core_->handlerMutex);
        core_->stopped = true;
    }
    core_->stopping = true;
    if (core_->thread.joinable()) {
        core_->wake();
        core_->thread.join();
    }
    // A task still running may keep the core alive; it must not keep the runner alive too, or the
    // runner could end up destroyed on its own thread.
    {
        std::lock_guard lock(core_->queueMutex);
        core_->runner.reset();
        core_->queued.clear();
    }
    if (core_->listenFd) {
        // Only our own socket file goes; the lock is given up after it, never before.
        struct stat current {};
        if (::lstat(core_->socketPath.c_str(), &current) == 0 && current.st_dev == core_->socketDevice &&
            current.st_ino == core_->socketInode) {
            ::unlink(core_->socketPath.c_str());
        }
        core_->listenFd.reset();
    }
    core_->lockFd.reset();
}

const std::filesystem::path& ControlSocketServer::socketPath() const {
    return core_->socketPath;
}

}  // namespace uikit
