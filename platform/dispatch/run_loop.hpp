#pragma once
// The loop under every queue that owns threads: an Asio io_context plus a count of tasks posted but not
// yet started. A thread that runs out of work spins briefly on that count before it blocks, because a
// thread hop (script → method queue → script) that has to wake a sleeping thread costs several
// microseconds, and most hops in this program are answered within a few. Not a public queue: the
// queues in this folder wrap it.

#include <asio/io_context.hpp>
#include <atomic>
#include <chrono>

#include "platform/dispatch/task_runner.hpp"

namespace dispatch::detail {

class RunLoop {
public:
    explicit RunLoop(std::chrono::microseconds spin = std::chrono::microseconds(50));
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    asio::io_context& context() { return context_; }

    // Queues on the context itself (not serial when several threads run the loop).
    void post(Task task);
    void postDelayed(Task task, std::chrono::milliseconds delay);

    // Posts through `executor` (a strand of this context), counting the task so spinners see it.
    template <typename Executor>
    void postVia(const Executor& executor, Task task);

    // Runs tasks on the calling thread until stop(). Several threads may run one loop.
    void run();
    // Runs tasks until stop() or until `deadline`; answers whether stop() ended it.
    bool runUntil(std::chrono::steady_clock::time_point deadline);
    // Makes every run() return; tasks not yet started stay queued until the loop is destroyed.
    void stop();
    bool stopped() const { return stopping_.load(std::memory_order_acquire); }
    // Clears a stop so that the loop can run again (the main queue runs in several stretches in tests).
    void restart();

private:
    void spinForWork(std::chrono::steady_clock::time_point deadline);

    asio::io_context context_;
    std::chrono::microseconds spin_;
    std::atomic<int> queued_{0};
    std::atomic<bool> stopping_{false};
};

}  // namespace dispatch::detail

#include <asio/post.hpp>

namespace dispatch::detail {

template <typename Executor>
void RunLoop::postVia(const Executor& executor, Task task) {
    queued_.fetch_add(1, std::memory_order_release);
    asio::post(executor, [this, task = std::move(task)]() mutable {
        queued_.fetch_sub(1, std::memory_order_relaxed);
        std::move(task)();
    });
}

}  // namespace dispatch::detail
