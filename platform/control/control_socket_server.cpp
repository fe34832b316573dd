/*
 * Runs the host's end of the control socket on one I/O thread. Each pass of run() polls the
 * request queue's wake descriptor, the listening socket when there is room for a connection, and
 * every open connection. It then feeds answers, new connections, poll events and deadlines to the
 * connections, and forgets those that closed. Connections live in a map keyed by an increasing id,
 * and the request queue carries requests to the runner and answers back by that id. stop() sets
 * `stopping`, wakes the thread through the queue and joins it before it releases the queue and
 * closes the listener.
 */
#include "platform/control/control_socket_server.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "platform/control/control_connection.hpp"
#include "platform/control/listening_socket.hpp"
#include "platform/control/request_queue.hpp"
#include "platform/control/unix_socket.hpp"

namespace control {

using detail::ControlConnection;
using detail::UniqueFd;
using Clock = std::chrono::steady_clock;

namespace {

// With every connection taken, one still sending its request is closed to make room only once it has
// been open this long: a client that has just connected gets the time to send.
constexpr std::chrono::milliseconds minimumAgeToMakeRoom{200};
// Out of descriptors, the listening socket stays readable; pausing keeps the loop from spinning.
constexpr std::chrono::milliseconds acceptPauseWhenOutOfResources{100};

using Connections = std::map<std::uint64_t, ControlConnection>;

// The oldest connection still sending its request, or end().
Connections::iterator oldestUnfinishedRequest(Connections& connections) {
    // end() also means "none found yet", so the first connection still in ReadingRequest is always
    // taken. The comparison is strict, so on equal accepted() times the one met first, the lower
    // id, is kept.
    auto oldest = connections.end();
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        if (it->second.phase() == ControlConnection::Phase::ReadingRequest &&
            (oldest == connections.end() || it->second.accepted() < oldest->second.accepted())) {
            oldest = it;
        }
    }
    return oldest;
}

void forgetClosed(Connections& connections) {
    std::erase_if(connections, [](const auto& entry) { return entry.second.isClosed(); });
}

int pollTimeoutMs(Clock::time_point nearest) {
    if (nearest == Clock::time_point::max()) {
        // A timeout of -1 makes poll wait with no time limit, when no connection and no pause has
        // a deadline.
        return -1;
    }
    // Rounds up so that poll never wakes just before a deadline and spins. For example, 1.2 ms
    // left becomes 2, and a deadline already past becomes 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now());
    return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

}  // namespace

struct ControlSocketServer::Core {
    std::filesystem::path socketPath;
    std::optional<detail::ListeningSocket> listener;
    std::shared_ptr<detail::RequestQueue> queue;
    ControlServerOptions options;
    // Set once in listen, from the options or from geteuid(); a peer with any other uid is
    // refused.
    uid_t allowedUid = 0;

    std::thread thread;
    std::atomic<bool> stopping{false};

    // I/O thread, from here on.
    Connections connections;
    // Ids start at 1, so none can match the queue's handling_ value of 0, which means no request
    // is being handled.
    std::uint64_t nextId = 1;
    // min() means accepting is not paused.
    Clock::time_point acceptPausedUntil = Clock::time_point::min();

    void run();
    // Whether to poll the listening socket now; if not, `nearest` learns when to look again.
    bool shouldAccept(Clock::time_point& nearest);
    void serveAnswers();
    void acceptWaiting();
    // With every connection taken: closes the oldest one still sending its request, if it has had
    // long enough. Answers whether there is room now.
    bool makeRoom();
};

bool ControlSocketServer::Core::shouldAccept(Clock::time_point& nearest) {
    const auto now = Clock::now();
    if (now < acceptPausedUntil) {
        nearest = std::min(nearest, acceptPausedUntil);
        return false;
    }
    if (connections.size() < options.maxConnections) {
        return true;
    }
    // Full: room comes only from a request unfinished for long enough (or from an exchange that ends).
    const auto oldest = oldestUnfinishedRequest(connections);
    // With no request still being read, every connection is waiting for its answer and none can be
    // closed. In that case max() leaves nearest alone, and waking is left to the connections' own
    // deadlines. For example, a connection accepted at t can be closed from t + 200 ms on.
    const auto closableAt = oldest == connections.end() ? Clock::time_point::max()
                                                        : oldest->second.accepted() + minimumAgeToMakeRoom;
    if (closableAt > now) {
        nearest = std::min(nearest, closableAt);
        return false;
    }
    return true;
}

void ControlSocketServer::Core::serveAnswers() {
    // An answer whose connection has already gone (it timed out or hung up) finds no entry and is
    // dropped.
    for (auto& [id, reply] : queue->takeAnswers()) {
        if (const auto it = connections.find(id); it != connections.end()) {
            it->second.onAnswer(reply);
        }
    }
    // Connections that onAnswer closed leave the map here.
    forgetClosed(connections);
}

bool ControlSocketServer::Core::makeRoom() {
    // now is taken once, so every candidate in the loop is judged against the same moment.
    const auto now = Clock::now();
    for (;;) {
        const auto oldest = oldestUnfinishedRequest(connections);
        if (oldest == connections.end() || now < oldest->second.accepted() + minimumAgeToMakeRoom) {
            return false;
        }
        oldest->second.yieldToNewcomer();
        if (oldest->second.isClosed()) {
            connections.erase(oldest);
            return true;
        }
        // What it had sent finished its request: it waits for its answer, and the next oldest is tried.
    }
}

void ControlSocketServer::Core::acceptWaiting() {
    for (;;) {
        // Room is checked before each accept, so the map never grows past maxConnections. When
        // makeRoom fails, further clients are left unaccepted, in the kernel's backlog.
        if (connections.size() >= options.maxConnections && !makeRoom()) {
            return;
        }
        // The listener is non-blocking, so the loop ends when accept4 fails, which drains every
        // waiting client in one pass.
        UniqueFd fd(::accept4(listener->fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd) {
            // Resource errors pause accepting for 100 ms. Any other failure, EAGAIN included, only
            // ends this pass.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                acceptPausedUntil = Clock::now() + acceptPauseWhenOutOfResources;
            }
            return;
        }
        ControlConnection connection(nextId, std::move(fd), Clock::now(), options.exchangeTimeout,
                                     options.maxRequestBytes, *queue);
        const auto peer = detail::peerUid(connection.fd());
        // A refused connection still goes into the map, so that its error answer can be written;
        // it is never read.
        if (!peer || *peer != allowedUid) {
            connection.refuse(ControlAnswer::error("connection refused: the peer is another user"),
                              Clock::now());
        }
        connections.emplace(nextId++, std::move(connection));
    }
}

void ControlSocketServer::Core::run() {
    std::vector<pollfd> fds;
    std::vector<std::uint64_t> ids;
    // fds[0] is always the wake descriptor, and fds[1] is the listener only when accepting.
    // Connections follow in map order, so fds[first + i] belongs to ids[i].
    while (!stopping.load()) {
        fds.clear();
        ids.clear();
        fds.push_back({queue->wakeFd(), POLLIN, 0});
        auto nearest = Clock::time_point::max();
        const bool accepting = shouldAccept(nearest);
        if (accepting) {
            fds.push_back({listener->fd(), POLLIN, 0});
        }
        for (const auto& [id, connection] : connections) {
            fds.push_back({connection.fd(), connection.pollEvents(), 0});
            ids.push_back(id);
            // nearest keeps the earliest connection deadline, so poll wakes in time for
            // onDeadline.
            nearest = std::min(nearest, connection.deadline());
        }
        // Any poll failure other than EINTR ends the loop, and every connection is then cleared.
        if (::poll(fds.data(), fds.size(), pollTimeoutMs(nearest)) < 0 && errno != EINTR) {
            break;
        }

        if (fds[0].revents & POLLIN) {
            serveAnswers();
        }
        if (accepting && (fds[1].revents & POLLIN)) {
            acceptWaiting();
        }
        const std::size_t first = accepting ? 2 : 1;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const short revents = fds[first + i].revents;
            // Looked up by id rather than by position, because makeRoom may have erased
            // connections since the poll. Connections accepted in this pass have no entry in ids.
            const auto it = connections.find(ids[i]);
            if (it != connections.end() && revents != 0) {
                it->second.onPollEvents(revents);
            }
        }
        const auto now = Clock::now();
        // Every connection checks its deadline on each pass, whether or not it had events.
        for (auto& [id, connection] : connections) {
            connection.onDeadline(now);
        }
        forgetClosed(connections);
    }
    connections.clear();
}

foundation::Result<std::unique_ptr<ControlSocketServer>> ControlSocketServer::listen(
    const std::filesystem::path& home, dispatch::TaskRunnerRef runner, ControlHandler handler,
    ControlServerOptions options) {
    std::error_code ec;
    // The error code keeps a missing or unreadable home from throwing; it is reported as not a
    // folder.
    if (!std::filesystem::is_directory(home, ec)) {
        return foundation::Error{"device home " + home.string() + " is not a folder"};
    }
    auto core = std::make_unique<Core>();
    core->socketPath = controlSocketPath(home);
    core->options = options;
    core->allowedUid = options.allowedPeerUid.value_or(::geteuid());
    auto queue = detail::RequestQueue::create(std::move(runner), std::move(handler));
    if (!queue) {
        return queue.error();
    }
    core->queue = std::move(queue).value();
    auto listener = detail::ListeningSocket::open(home, core->socketPath);
    if (!listener) {
        return listener.error();
    }
    core->listener.emplace(std::move(listener).value());
    // The thread starts last, once the queue and listener it uses exist. The raw pointer is enough
    // because stop(), called from the destructor, joins the thread before core_ is destroyed.
    core->thread = std::thread([raw = core.get()] { raw->run(); });
    return std::unique_ptr<ControlSocketServer>(new ControlSocketServer(std::move(core)));
}

ControlSocketServer::ControlSocketServer(std::unique_ptr<Core> core) : core_(std::move(core)) {}

ControlSocketServer::~ControlSocketServer() {
    stop();
}

void ControlSocketServer::stop() {
    // stopHandling comes first: it waits for a handler already running, and no handler starts
    // afterwards. stopping is set before wake, so the woken thread sees it. On a second call the
    // thread is no longer joinable, and only the repeatable release and close run again.
    core_->queue->stopHandling();
    core_->stopping = true;
    if (core_->thread.joinable()) {
        core_->queue->wake();
        core_->thread.join();
    }
    core_->queue->release();
    core_->listener->close();
}

const std::filesystem::path& ControlSocketServer::socketPath() const {
    return core_->socketPath;
}

}  // namespace control
