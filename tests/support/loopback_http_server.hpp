#pragma once
// An HTTP server on 127.0.0.1 (cpp-httplib) for tests and benchmarks: register handlers, `start()`,
// and it answers on its own threads until destroyed. Handlers that must stall call
// `waitUntilReleased()`, which returns when the server is being torn down, so nothing outlives it.

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tarn::testing {

class LoopbackHTTPServer {
public:
    explicit LoopbackHTTPServer(std::size_t workerThreads = 8) {
        server_.new_task_queue = [workerThreads] { return new httplib::ThreadPool(workerThreads); };
        server_.set_socket_options([this](int sock) {
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            listeningSocket_ = sock;
        });
    }

    ~LoopbackHTTPServer() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        releasedChanged_.notify_all();
        if (thread_.joinable()) {
            // stop() only takes once the accept loop runs; the listening socket exists from bind on.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!server_.is_running() && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::yield();
            }
            server_.stop();
            thread_.join();
        }
    }

    httplib::Server& server() { return server_; }

    // Binds a free port on 127.0.0.1 and starts answering; connections made from here on are served.
    void start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The library listens with a backlog of 5; a burst of simultaneous connections would wait
        // for SYN retries. Listening again on Linux just enlarges the backlog.
        if (listeningSocket_ >= 0) {
            ::listen(listeningSocket_, 1024);
        }
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Blocks a handler until the server is torn down (at most `limit`).
    void waitUntilReleased(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        releasedChanged_.wait_for(lock, limit, [this] { return released_; });
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    int listeningSocket_ = -1;
    std::mutex mutex_;
    std::condition_variable releasedChanged_;
    bool released_ = false;
};

}  // namespace tarn::testing
