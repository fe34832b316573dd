#pragma once
// Between the control socket server's I/O thread and its runner: whole requests wait here, oldest
// first, and reach the runner one task at a time, so the runner never holds more than one task of
// the server however many clients wait. Answers come back to the I/O thread through an event
// descriptor it polls. Part of the server (control_socket_server.hpp), not used on its own.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/control/control_socket_server.hpp"
#include "platform/control/unix_socket.hpp"
#include "platform/dispatch/task_runner.hpp"
#include "platform/foundation/core/result.hpp"

namespace control::detail {

class RequestQueue : public std::enable_shared_from_this<RequestQueue> {
  public:
    using Answers = std::vector<std::pair<std::uint64_t, ControlAnswer>>;

    // An error when no event descriptor can be made.
    static foundation::Result<std::shared_ptr<RequestQueue>> create(dispatch::TaskRunnerRef runner,
                                                                    ControlHandler handler);

    // Readable once an answer is ready, or after wake().
    int wakeFd() const { return wakeFd_.get(); }
    void wake() const;

    // I/O thread: queues the request of the connection `id`. A copy of the client's descriptor goes
    // with it, so that the runner can see at the last moment whether the client is still there.
    void enqueue(std::uint64_t id, std::string request, int clientFd);

    enum class Withdrawal {
        Dropped,   // it was still waiting: it is never handled
        Handling,  // its handler runs now
        Answered,  // its answer is on the way to the I/O thread
    };
    // I/O thread: takes back the request of a client that hung up or whose exchange timed out.
    Withdrawal withdraw(std::uint64_t id);

    // I/O thread: the answers ready since the last call.
    Answers takeAnswers();

    // Waits for a handler call running on another thread; once it returns the handler is never
    // called again. May be called from the handler itself.
    void stopHandling();
    // Drops the requests still waiting and lets go of the runner, so that a task still running cannot
    // keep it alive (it could end up destroyed on its own thread).
    void release();

  private:
    RequestQueue(dispatch::TaskRunnerRef runner, ControlHandler handler, UniqueFd wakeFd);

    struct Queued {
        std::uint64_t id = 0;
        std::string request;
        UniqueFd client;
    };

    void postTaskLocked();
    // Runner: hands the oldest request whose client is still there to the handler.
    void handleNext();
    void deliver(std::uint64_t id, ControlAnswer answer);

    ControlHandler handler_;
    UniqueFd wakeFd_;

    // Recursive, so that a handler may stop the server it runs for.
    std::recursive_mutex handlerMutex_;
    bool stopped_ = false;  // under handlerMutex_

    std::mutex queueMutex_;
    dispatch::TaskRunnerRef runner_;  // gone once released
    std::deque<Queued> queued_;
    bool taskPosted_ = false;
    std::uint64_t handling_ = 0;  // the request whose handler runs; 0 for none

    std::mutex answersMutex_;
    Answers answers_;
};

}  // namespace control::detail
