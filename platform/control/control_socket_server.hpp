#pragma once
// The host's end of the control socket (see control_socket.hpp): it listens on `host.sock` in the
// device home and hands each request to a handler on a given runner (the main queue in the host),
// then writes the handler's answer back.
//
// - The socket file is created with mode 0600 without a window: it is bound inside a fresh 0700
//   folder, set to 0600 and only then renamed into place.
// - A connection whose peer is another user (SO_PEERCRED) is answered with an error and not read.
// - One host per home: a lock file `host.sock.lock` is held while listening. A socket file left by
//   a dead host is replaced; a live host's socket is never taken over; anything else at the path
//   is left alone and reported.
// - A request larger than `maxRequestBytes`, or not finished within `exchangeTimeout`, is answered
//   with an error without reaching the handler; so is a handler that throws. The server keeps serving
//   whatever it is sent.
// - Clients that connect and send nothing cannot shut others out: when `maxConnections` are open, a
//   new connection closes the oldest one that is still sending its request, once that one has had a
//   fifth of a second, and tells it so.
// - Requests wait for the runner in the server's own queue, in the order they came, and reach it one
//   task at a time: the runner never holds more than one task of the server, however many clients
//   wait. A request whose client hangs up before its handler starts is dropped, never handled; so is
//   one whose exchange times out first, whose client is told "the host did not answer in time". A
//   handler that has started runs to its end; if the exchange times out meanwhile, the client is told
//   that the event may still be delivered.
//
// Each connection is a small state machine with named phases (control_connection.hpp); the request
// queue (request_queue.hpp) stands between the I/O thread and the runner; the socket file and its
// lock are listening_socket.hpp's.
//
// The server's I/O thread stands apart from the thread host: it blocks in poll(2) on the sockets,
// which no queue of the thread host can wait on, and it runs no task of the program. `listen` starts
// it and `stop` joins it; UIApplicationMain stops the server before the thread host shuts down.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/control/control_socket.hpp"
#include "platform/dispatch/task_runner.hpp"
#include "platform/foundation/core/result.hpp"

namespace control {

struct ControlServerOptions {
    std::size_t maxRequestBytes = 64 * 1024;
    // From accepting a connection to having handed its answer over; shorter than the client's own
    // default time-out, so that a client hears what became of its request.
    std::chrono::milliseconds exchangeTimeout{8'000};
    // Connections open at once; past it a new one closes the oldest that has not sent its request.
    std::size_t maxConnections = 128;
    // The user allowed to connect; nothing means our own effective user.
    std::optional<uid_t> allowedPeerUid = std::nullopt;
};

// Called on the server's runner, once per well-formed request.
using ControlHandler = std::function<ControlAnswer(std::string_view request)>;

class ControlSocketServer {
  public:
    // Starts listening on controlSocketPath(home); an error names what failed (another host is
    // listening, the path is taken, the home is missing, the path is too long for a socket).
    static foundation::Result<std::unique_ptr<ControlSocketServer>> listen(const std::filesystem::path& home,
                                                                           dispatch::TaskRunnerRef runner,
                                                                           ControlHandler handler,
                                                                           ControlServerOptions options = {});

    // Stops and removes the socket file.
    ~ControlSocketServer();
    ControlSocketServer(const ControlSocketServer&) = delete;
    ControlSocketServer& operator=(const ControlSocketServer&) = delete;

    // Closes every connection, removes the socket file and releases the home. Waits for a handler
    // call running on another thread; once it returns the handler is not called again, and requests
    // still queued are dropped. Idempotent.
    void stop();

    const std::filesystem::path& socketPath() const;

  private:
    struct Core;
    explicit ControlSocketServer(std::unique_ptr<Core> core);
    std::unique_ptr<Core> core_;
};

}  // namespace control
