#pragma once
// Stands for the main dispatch queue and the application's main run loop. The queue belongs to the
// thread that created it (the process's main thread, where ThreadHost is made) and runs only while that
// thread drives it with run() or runUntil(). Contract: tasks run one at a time in the order posted;
// a delayed task runs no earlier than its delay, after the tasks already due. Tasks still queued when
// the queue is destroyed are destroyed without running. Posting from any thread is safe.

#include <asio/signal_set.hpp>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/dispatch/run_loop.hpp"
#include "platform/dispatch/task_runner.hpp"

namespace dispatch {

class MainQueue final : public TaskRunner {
public:
    MainQueue();

    void post(Task task) override;
    void postDelayed(Task task, std::chrono::milliseconds delay) override;
    bool runsTasksOnCurrentThread() const override;

    // The main loop: runs tasks on the main thread until quit(). Answers the status given to quit().
    int run();
    // Runs tasks until quit() or until `timeout` passes; answers whether quit() ended it. Tests drive
    // the main queue with this, always with a time limit. A later run starts afresh.
    bool runFor(std::chrono::milliseconds timeout);
    // Ends the current run() (from any thread) with `status`; before run() started, the next one.
    void quit(int status = 0);
    // From now on SIGINT and SIGTERM end the main loop with status 128 + the signal's number. The
    // signal is handled as a task of the main queue; no thread is made for it.
    void quitOnTerminationSignals();

private:
    detail::RunLoop loop_{std::chrono::microseconds(20)};
    std::thread::id owner_;
    std::atomic<int> status_{0};
    std::atomic<bool> quitPending_{false};
    std::unique_ptr<asio::signal_set> signals_;
};

}  // namespace dispatch
