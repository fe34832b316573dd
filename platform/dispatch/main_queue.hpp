#pragma once
// Stands for the main dispatch queue and the application's main run loop. The queue belongs to the
// thread that created it (the process's main thread, where ThreadHost is made) and runs only while that
// thread drives it with run() or runUntil(). Contract: tasks run one at a time in the order posted;
// a delayed task runs no earlier than its delay, after the tasks already due. Tasks still queued when
// the queue is destroyed are destroyed without running. Posting from any thread is safe.

#include <asio/posix/stream_descriptor.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/dispatch/run_loop.hpp"
#include "platform/dispatch/task_runner.hpp"

namespace dispatch {

class MainQueue final : public TaskRunner {
public:
    MainQueue();

    // The main queue takes every task, so these always answer true (quit() only pauses it).
    bool post(Task task) override;
    bool postDelayed(Task task, std::chrono::milliseconds delay) override;
    bool runsTasksOnCurrentThread() const override;

    // The main loop: runs tasks on the main thread until quit(). Answers the status given to quit().
    int run();
    // Runs tasks until quit() or until `timeout` passes; answers whether quit() ended it. Tests drive
    // the main queue with this, always with a time limit. A later run starts afresh.
    bool runFor(std::chrono::milliseconds timeout);
    // Ends the current run() (from any thread) with `status`; before run() started, the next one.
    void quit(int status = 0);
    // From now on SIGINT and SIGTERM end the main loop with status 128 + the signal's number; the
    // quit runs as a task of the main queue, and no thread is made for it. A process still running
    // `grace` after the signal, or given a second one, ends at once (termination_signals.hpp).
    // Answers false when the handlers cannot be installed.
    bool quitOnTerminationSignals(std::chrono::milliseconds grace);

private:
    detail::RunLoop loop_{std::chrono::microseconds(20)};
    std::thread::id owner_;
    std::atomic<int> status_{0};
    std::atomic<bool> quitPending_{false};
    std::unique_ptr<asio::posix::stream_descriptor> terminationWake_;
    std::uint64_t terminationCount_ = 0;
};

}  // namespace dispatch
