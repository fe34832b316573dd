/*
 * Tests a Unix-domain control socket. ControlSocketServer listens in a home directory, hands each
 * request to a handler run on a task runner, and writes back the handler's answer.
 * sendControlMessage is the client, and rawExchange shows the bytes on the wire. The ControlSocket
 * fixture gives each test a temporary home, a runner and an echo handler that counts its calls.
 * The tests cover answers, error answers, the socket file's mode and removal, size and connection
 * limits, server and client timeouts, refusing other users, and when an existing socket file may
 * be replaced.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <thread>

#include "platform/control/control_socket_client.hpp"
#include "platform/control/control_socket_server.hpp"
#include "platform/control/unix_socket.hpp"
#include "tests/support/serial_test_queue.hpp"
#include "tests/support/temp_dir.hpp"

namespace control {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A raw exchange, for requests the client function would not send as they are.
std::string rawExchange(const fs::path& home, const std::string& bytes, bool closeInput = true) {
    // Bypasses sendControlMessage. A 5-second receive timeout keeps the read loop from blocking
    // the test forever, and "connect failed" is returned when no listener accepts.
    detail::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const auto address = detail::socketAddress(controlSocketPath(home)).value();
    const timeval limit{5, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        return "connect failed";
    }
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE;
    // the result is ignored because the reply tells what happened.
    [[maybe_unused]] auto n = ::send(fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // The half-close marks the end of the request. Without it, the server waits until its exchange
    // timeout, and ASilentClientTimesOut relies on this.
    if (closeInput) {
        ::shutdown(fd.get(), SHUT_WR);
    }
    std::string reply;
    char chunk[4096];
    ssize_t got = 0;
    // Stops at end of stream (0) or at an error, including the receive timeout (-1), so the reply
    // is whatever arrived up to then.
    while ((got = ::read(fd.get(), chunk, sizeof(chunk))) > 0) {
        reply.append(chunk, static_cast<std::size_t>(got));
    }
    return reply;
}

class ControlSocket : public testing::Test {
protected:
    // Reports a failed listen as a non-fatal expectation and returns nullptr, so each caller's
    // ASSERT_TRUE(server) is what ends the test.
    std::unique_ptr<ControlSocketServer> listen(ControlHandler handler, ControlServerOptions options = {}) {
        auto server = ControlSocketServer::listen(home_.path(), runner_, std::move(handler), options);
        EXPECT_TRUE(server) << (server ? "" : server.error().message);
        return server ? std::move(server).value() : nullptr;
    }

    // Answers "echo:<request>" on the runner; "fail" gets an error answer, "throw" throws.
    ControlHandler echo() {
        // handled_ counts every call, including failing and throwing ones. onRunner_ is combined
        // with &&, so a single call off the runner thread keeps it false for good.
        return [this](std::string_view request) {
            ++handled_;
            onRunner_ = onRunner_ && runner_->runsTasksOnCurrentThread();
            if (request == "fail") {
                return ControlAnswer::error("bad event");
            }
            if (request == "throw") {
                throw std::runtime_error("boom");
            }
            return ControlAnswer::ok("echo:" + std::string(request));
        };
    }

    tarn::testing::TempDir home_;
    std::shared_ptr<tarn::testing::SerialTestQueue> runner_ =
        std::make_shared<tarn::testing::SerialTestQueue>();
    // These are atomics because the handler writes them on the runner's thread while the test
    // thread reads them.
    std::atomic<int> handled_{0};
    std::atomic<bool> onRunner_{true};
};

TEST_F(ControlSocket, AnswersEachRequestFromTheHandlerOnItsRunner) {
    auto server = listen(echo());
    ASSERT_TRUE(server);
    const auto answer = sendControlMessage(home_.path(), "open-url tarn://series/42");
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(answer.value(), "echo:open-url tarn://series/42");

    // An empty request still reaches the handler and is answered "echo:".
    const auto empty = sendControlMessage(home_.path(), "");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty.value(), "echo:");

    const auto failed = sendControlMessage(home_.path(), "fail");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "bad event");
    // On the wire, an error answer is the line "error" followed by the message; the client turns
    // that into an error result carrying only the message.
    EXPECT_EQ(rawExchange(home_.path(), "fail"), "error\nbad event");
    EXPECT_TRUE(onRunner_);
}

TEST_F(ControlSocket, TheSocketIsPrivateAndNothingIsLeftOnTheWay) {
    auto server = listen(echo());
    ASSERT_TRUE(server);
    struct stat info {};
    ASSERT_EQ(::lstat(server->socketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // Only the owner may read and write the socket, so other users cannot connect through the file
    // system.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home_.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    // After listening, the home holds exactly the socket and its lock file, so nothing made on the
    // way to binding is left behind.
    EXPECT_EQ(names, (std::vector<std::string>{"host.sock", "host.sock.lock"}));

    server->stop();
    // symlink_status checks the path itself, so a dangling link left in its place would also
    // count. stop removes the socket file.
    EXPECT_FALSE(fs::exists(fs::symlink_status(controlSocketPath(home_.path()))));
    const auto after = sendControlMessage(home_.path(), "x");
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error().message, "no host is listening on " + controlSocketPath(home_.path()).string());
}

// One oversize case: the server's request limit and the size of the request sent against it.
struct OversizeCase {
    const char* name;
    friend void PrintTo(const OversizeCase& c, std::ostream* os) { *os << c.name; }
    std::size_t limit;
    std::size_t size;
};

class ControlSocketOversize : public ControlSocket, public testing::WithParamInterface<OversizeCase> {};

TEST_P(ControlSocketOversize, IsAnsweredWithAnErrorAndTheServerKeepsServing) {
    auto server = listen(echo(), {.maxRequestBytes = GetParam().limit});
    ASSERT_TRUE(server);
    const auto answer = sendControlMessage(home_.path(), std::string(GetParam().size, 'x'));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, "request larger than " + std::to_string(GetParam().limit) + " bytes");
    // The oversized request is refused before any handler call.
    EXPECT_EQ(handled_, 0);
    // A request of limit minus 5 bytes (59 for a limit of 64) is then accepted, which shows the
    // refusal did not stop the server.
    const auto exact = sendControlMessage(home_.path(), std::string(GetParam().limit - 5, 'y'));
    EXPECT_TRUE(exact) << exact.error().message;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ControlSocketOversize,
                         testing::Values(OversizeCase{"OneByteOver", 64, 65},
                                         OversizeCase{"FarOver", 64 * 1024, 4 * 1024 * 1024}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(ControlSocket, AFailingHandlerIsAnErrorAnswerAndTheServerKeepsServing) {
    auto server = listen(echo());
    ASSERT_TRUE(server);
    const auto thrown = sendControlMessage(home_.path(), "throw");
    ASSERT_FALSE(thrown);
    // The handler's exception is caught and sent back as an error, prefixed with the host's
    // wording, and the next request is still served.
    EXPECT_EQ(thrown.error().message, "the host failed to handle the request: boom");
    EXPECT_TRUE(sendControlMessage(home_.path(), "again"));
}

TEST_F(ControlSocket, ASilentClientTimesOutWithoutHoldingUpOthers) {
    auto server = listen(echo(), {.exchangeTimeout = 400ms});
    ASSERT_TRUE(server);
    // The silent client never half-closes, so rawExchange blocks until the server's 400 ms
    // timeout; it runs on its own thread so the test can go on meanwhile.
    auto silent = std::async(std::launch::async, [&] { return rawExchange(home_.path(), "half", false); });
    // Served while the silent client still holds its connection open.
    const auto other = sendControlMessage(home_.path(), "other");
    EXPECT_TRUE(other) << other.error().message;
    // handled_ being 1 shows only "other" reached the handler; the silent client's "half" never
    // did.
    EXPECT_EQ(silent.get(), "error\ntimed out waiting for the request");
    EXPECT_EQ(handled_, 1);
}

TEST_F(ControlSocket, ASlowHandlerIsTimedOutByServerAndClient) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto server = listen(
        [released](std::string_view request) {
            if (request == "slow") {
                released.wait_for(5s);
            }
            return ControlAnswer::ok("done");
        },
        {.exchangeTimeout = 300ms});
    ASSERT_TRUE(server);

    // The client allows 5 s, but the server's 300 ms timeout fires first. Since the handler had
    // already started, the answer warns that the event may still be delivered.
    const auto byServer = sendControlMessage(home_.path(), "slow", 5s);
    ASSERT_FALSE(byServer);
    EXPECT_EQ(byServer.error().message,
              "the host is still handling the request and did not answer in time; the event may still be "
              "delivered");

    // Here the client's own 100 ms limit is shorter than the server's 300 ms, so the client gives
    // up first, but it gives the same warning.
    const auto byClient = sendControlMessage(home_.path(), "slow", 100ms);
    ASSERT_FALSE(byClient);
    EXPECT_TRUE(byClient.error().message.starts_with("timed out after 100 ms")) << byClient.error().message;
    EXPECT_TRUE(byClient.error().message.ends_with("; the event may still be delivered"))
        << byClient.error().message;

    // Both "slow" calls may still be waiting in the handler; releasing them lets "fast" be handled
    // within the server's timeout.
    release.set_value();
    const auto after = sendControlMessage(home_.path(), "fast");
    ASSERT_TRUE(after) << after.error().message;
    EXPECT_EQ(after.value(), "done");
}

// Holds a runner busy with one task until released (at the latest when it goes).
class BlockedRunner {
public:
    // Posts one task that waits on the promise for up to 30 s. The destructor releases it, so a
    // failed assertion does not leave the runner stuck.
    explicit BlockedRunner(dispatch::TaskRunner& runner) {
        EXPECT_TRUE(runner.post([released = released_.get_future().share()] { released.wait_for(30s); }));
    }
    ~BlockedRunner() { release(); }
    void release() {
        // done_ keeps set_value from being called twice, which would throw std::future_error when
        // an explicit release is followed by the destructor.
        if (!done_) {
            done_ = true;
            released_.set_value();
        }
    }

private:
    std::promise<void> released_;
    bool done_ = false;
};

// Passes tasks on to another runner and counts those that wait there.
class CountingRunner final : public dispatch::TaskRunner {
public:
    explicit CountingRunner(dispatch::TaskRunnerRef inner) : inner_(std::move(inner)) {}
    // Counts up before posting, so the task's own decrement always follows the increment; a
    // refused post undoes the count. Delayed posts are not counted.
    bool post(dispatch::Task task) override {
        ++waiting_;
        // Captures this, so the CountingRunner has to outlive every task it has queued.
        const bool queued = inner_->post([this, task = std::move(task)]() mutable {
            --waiting_;
            // The task is called as an rvalue, which uses it up.
            std::move(task)();
        });
        if (!queued)
            --waiting_;
        return queued;
    }
    bool postDelayed(dispatch::Task task, std::chrono::milliseconds delay) override {
        return inner_->postDelayed(std::move(task), delay);
    }
    bool runsTasksOnCurrentThread() const override { return inner_->runsTasksOnCurrentThread(); }
    int waiting() const { return waiting_.load(); }

private:
    dispatch::TaskRunnerRef inner_;
    std::atomic<int> waiting_{0};
};

// A connection that sends nothing; its connect gives up after two seconds (a full backlog).
detail::UniqueFd connectIdle(const fs::path& home) {
    // The 2-second send timeout also bounds connect, which is what lets a connect against a full
    // backlog give up. The receive timeout bounds readAll on this connection.
    detail::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const auto address = detail::socketAddress(controlSocketPath(home)).value();
    const timeval limit{2, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // An empty fd tells the caller the connect failed, so the assertion can name the client.
        return detail::UniqueFd();
    }
    return fd;
}

// Reads until end of stream or until the 2-second receive timeout set by connectIdle.
std::string readAll(const detail::UniqueFd& fd) {
    std::string reply;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(fd.get(), chunk, sizeof(chunk))) > 0)
        reply.append(chunk, static_cast<std::size_t>(got));
    return reply;
}

struct IdleCase {
    const char* name;
    friend void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.name; }
    int idleClients;
    std::size_t maxConnections;
    // How many of the oldest idle clients must receive the eviction message; 0 checks none of
    // them.
    int closedToMakeRoom;  // the oldest idle clients, told why
};

class ControlSocketIdleClients : public ControlSocket, public testing::WithParamInterface<IdleCase> {};

TEST_P(ControlSocketIdleClients, CannotShutOutAClientWithAnEvent) {
    const auto& param = GetParam();
    ControlServerOptions options;
    options.maxConnections = param.maxConnections;
    auto server = listen(echo(), options);
    ASSERT_TRUE(server);
    std::vector<detail::UniqueFd> idle;
    // Each idle client connects and sends nothing, holding a connection open.
    for (int i = 0; i < param.idleClients; ++i) {
        idle.push_back(connectIdle(home_.path()));
        ASSERT_TRUE(idle.back()) << "idle client " << i << " could not connect";
    }
    // Far less than the eight seconds an idle client may hold its connection.
    const auto answer = sendControlMessage(home_.path(), "event", 2s);
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(answer.value(), "echo:event");
    // With 8 idle clients plus the event's connection against a limit of 4, the test expects the
    // five oldest, indices 0 to 4, to have been closed with this explanation.
    for (int i = 0; i < param.closedToMakeRoom; ++i) {
        EXPECT_EQ(
            readAll(idle[static_cast<std::size_t>(i)]),
            "error\ntoo many connections are open: closed to serve another before this one sent its request")
            << "idle client " << i;
    }
    EXPECT_EQ(handled_, 1);
}

INSTANTIATE_TEST_SUITE_P(Clients, ControlSocketIdleClients,
                         testing::Values(IdleCase{"SixtyFourWithTheDefaultLimit", 64,
                                                  ControlServerOptions{}.maxConnections, 0},
                                         IdleCase{"MoreThanTheLimit", 8, 4, 5}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(ControlSocket, ClientsThatHangUpWhileTheRunnerIsBusyLeaveNoWorkBehind) {
    // Wraps runner_ so the test can see how many server tasks are queued and not yet run.
    auto counting = std::make_shared<CountingRunner>(runner_);
    auto server = ControlSocketServer::listen(home_.path(), counting, echo(), {.maxRequestBytes = 64});
    ASSERT_TRUE(server) << server.error().message;
    // Holds the runner busy, so any task the server posts for the requests below has to wait.
    BlockedRunner blocked(*runner_);
    const auto address = detail::socketAddress(controlSocketPath(home_.path())).value();
    // 3000 clients each send a 4-byte request, half-close and then hang up when fd is destroyed at
    // the end of the iteration, all while the runner is blocked.
    constexpr int hangUps = 3000;
    for (int i = 0; i < hangUps; ++i) {
        detail::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ASSERT_EQ(::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << i;
        ASSERT_EQ(::send(fd.get(), "gone", 4, MSG_NOSIGNAL), 4);
        ::shutdown(fd.get(), SHUT_WR);
    }
    // Answered by the server's own thread after it has read every request sent before it.
    const auto oversized = sendControlMessage(home_.path(), std::string(100, 'x'));
    // The oversized request is refused without the runner. At most one task may be waiting
    // afterwards, so the 3000 hung-up clients did not pile up handler tasks.
    ASSERT_FALSE(oversized);
    EXPECT_EQ(oversized.error().message, "request larger than 64 bytes");
    EXPECT_LE(counting->waiting(), 1);

    blocked.release();
    ASSERT_TRUE(runner_->drain());
    // None of the "gone" requests reached the handler after the runner was freed; only "live"
    // does.
    EXPECT_EQ(handled_, 0);
    const auto live = sendControlMessage(home_.path(), "live");
    ASSERT_TRUE(live) << live.error().message;
    EXPECT_EQ(handled_, 1);
}

TEST_F(ControlSocket, ARequestTimedOutBeforeItsHandlerStartedIsNeverHandled) {
    std::vector<std::string> seen;
    auto server = listen(
        [&](std::string_view request) {
            seen.emplace_back(request);
            return ControlAnswer::ok("done");
        },
        {.exchangeTimeout = 300ms});
    ASSERT_TRUE(server);
    BlockedRunner blocked(*runner_);
    // The runner is blocked, so the handler never starts within 300 ms. Unlike the slow-handler
    // case, the message has no "may still be delivered" warning.
    const auto late = sendControlMessage(home_.path(), "late", 5s);
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().message, "the host did not answer in time");

    blocked.release();
    const auto after = sendControlMessage(home_.path(), "after", 5s);
    ASSERT_TRUE(after) << after.error().message;
    ASSERT_TRUE(runner_->drain());
    // Only "after" was handled, so the request that timed out before its handler began was dropped
    // rather than run late.
    EXPECT_EQ(seen, std::vector<std::string>{"after"});
}

TEST_F(ControlSocket, ServesConcurrentClients) {
    auto server = listen(echo());
    ASSERT_TRUE(server);
    constexpr int clients = 8;
    constexpr int messages = 20;
    std::vector<std::future<int>> results;
    for (int c = 0; c < clients; ++c) {
        // Each of 8 clients sends 20 tagged requests such as "3/7" and counts the answers that
        // echo its own text, so 160 handler calls are expected in all.
        results.push_back(std::async(std::launch::async, [&, c] {
            int right = 0;
            for (int m = 0; m < messages; ++m) {
                const std::string text = std::to_string(c) + "/" + std::to_string(m);
                const auto answer = sendControlMessage(home_.path(), text);
                right += answer && answer.value() == "echo:" + text;
            }
            return right;
        }));
    }
    for (auto& result : results) {
        EXPECT_EQ(result.get(), messages);
    }
    EXPECT_EQ(handled_, clients * messages);
}

TEST_F(ControlSocket, RefusesAPeerOfAnotherUser) {
    // Allows only a uid other than this process's effective one, so the test's own connection must
    // be refused before any handler call.
    auto server = listen(echo(), {.allowedPeerUid = ::geteuid() + 1});
    ASSERT_TRUE(server);
    const auto answer = sendControlMessage(home_.path(), "open-url tarn://x");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, "connection refused: the peer is another user");
    EXPECT_EQ(handled_, 0);
}

TEST_F(ControlSocket, ReplacesTheSocketOfADeadHost) {
    {
        // A socket file whose listener is gone, as a crashed host leaves it.
        detail::UniqueFd dead(::socket(AF_UNIX, SOCK_STREAM, 0));
        const auto address = detail::socketAddress(controlSocketPath(home_.path())).value();
        // A bound and listening socket whose fd closes at the end of the block leaves a socket
        // file with no listener behind.
        ASSERT_EQ(::bind(dead.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::listen(dead.get(), 1), 0);
    }
    auto server = listen(echo());
    ASSERT_TRUE(server);
    EXPECT_TRUE(sendControlMessage(home_.path(), "hello"));
}

TEST_F(ControlSocket, NeverTakesOverALiveHost) {
    auto first = listen(echo());
    ASSERT_TRUE(first);
    // A second listen on the same home fails, and the first server keeps answering.
    const auto second = ControlSocketServer::listen(home_.path(), runner_, echo());
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message, "a host is already listening on " + first->socketPath().string());
    const auto answer = sendControlMessage(home_.path(), "still there");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer.value(), "echo:still there");
}

TEST_F(ControlSocket, NeverTakesOverASocketSomeoneListensOn) {
    // A listener that does not hold the home's lock: still not robbed of its socket.
    detail::UniqueFd live(::socket(AF_UNIX, SOCK_STREAM, 0));
    const auto address = detail::socketAddress(controlSocketPath(home_.path())).value();
    // This listener is set up by hand, outside ControlSocketServer, and holds no lock file.
    ASSERT_EQ(::bind(live.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(live.get(), 1), 0);
    const auto server = ControlSocketServer::listen(home_.path(), runner_, echo());
    ASSERT_FALSE(server);
    EXPECT_EQ(server.error().message, "a host is already listening on " + controlSocketPath(home_.path()).string());
    // The refused listen must not remove the other listener's socket file.
    EXPECT_TRUE(fs::exists(fs::symlink_status(controlSocketPath(home_.path()))));
}

TEST_F(ControlSocket, LeavesAFileThatIsNoSocketAlone) {
    // A regular file at the socket path must make listen fail and keep its contents.
    std::ofstream(controlSocketPath(home_.path())) << "mine";
    const auto server = ControlSocketServer::listen(home_.path(), runner_, echo());
    ASSERT_FALSE(server);
    EXPECT_EQ(server.error().message, controlSocketPath(home_.path()).string() + " exists and is not a socket; left alone");
    std::ifstream in(controlSocketPath(home_.path()));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
}

TEST_F(ControlSocket, AHomeTooDeepForASocketIsAClearError) {
    // A 100-character directory name makes the socket path longer than sockaddr_un's sun_path can
    // hold, so listen fails, and the client fails for the same path.
    const fs::path deep = home_.path() / std::string(100, 'd');
    fs::create_directories(deep);
    const auto server = ControlSocketServer::listen(deep, runner_, echo());
    ASSERT_FALSE(server);
    EXPECT_NE(server.error().message.find("longer than"), std::string::npos) << server.error().message;
    const auto send = sendControlMessage(deep, "x");
    ASSERT_FALSE(send);
}

TEST_F(ControlSocket, AHandlerMayStopItsServer) {
    // server is declared before listen so the handler can capture it by reference. The handler
    // stops its own server from the runner and signals once stop has returned.
    std::unique_ptr<ControlSocketServer> server;
    std::promise<void> stopped;
    server = listen([&](std::string_view) {
        server->stop();
        stopped.set_value();
        return ControlAnswer::ok("bye");
    });
    ASSERT_TRUE(server);
    const auto answer = sendControlMessage(home_.path(), "quit", 5s);
    EXPECT_EQ(stopped.get_future().wait_for(5s), std::future_status::ready);
    ASSERT_FALSE(answer);
    // The stopped server closes the connection without sending "bye", and the socket file is gone.
    EXPECT_EQ(answer.error().message, "the host closed the connection without answering");
    EXPECT_FALSE(fs::exists(fs::symlink_status(controlSocketPath(home_.path()))));
}

}  // namespace
}  // namespace control
