#pragma once
// The loop under every queue that owns threads: an Asio io_context plus counts of tasks queued and
// running. One thread of a loop leads: it runs the context, and when it runs out of work it spins
// briefly on the queued count before it blocks, because a thread hop (script → method queue →
// script) that has to wake a sleeping thread costs several microseconds, and most hops in this
// program are answered within a few. The other threads of a loop (a pool) follow: they sleep on the
// loop's own condition until a task is posted while every awake thread is busy, so that a quiet pool
// costs no wake-ups and a busy one still runs its strands side by side. Not a public queue: the queues
// in this folder wrap it.

#include <asio/io_context.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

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

    // Posts through `executor` (a strand of this context), counting the task.
    template <typename Executor>
    void postVia(const Executor& executor, Task task);

    // Runs tasks on the calling thread until stop(). Several threads may run one loop.
    void run();
    // Runs tasks until stop() or until `deadline` (one thread only); answers whether stop() ended it.
    bool runUntil(std::chrono::steady_clock::time_point deadline);
    // Makes every run() return; tasks not yet started stay queued until the loop is destroyed.
    void stop();
    bool stopped() const { return stopping_.load(std::memory_order_acquire); }
    // Clears a stop so that the loop can run again (the main queue runs in several stretches in tests).
    void restart();

private:
    bool lead(std::chrono::steady_clock::time_point deadline);
    void follow();
    void spinForWork(std::chrono::steady_clock::time_point deadline);
    void wakeFollowerIfAllBusy();

    asio::io_context context_;
    std::chrono::microseconds spin_;
    std::atomic<int> queued_{0};
    std::atomic<int> running_{0};
    std::atomic<int> awake_{0};
    std::atomic<bool> led_{false};
    std::atomic<bool> stopping_{false};

    std::mutex followersMutex_;
    std::condition_variable followersWake_;
    int sleepingFollowers_ = 0;
    int wakeUps_ = 0;
};

}  // namespace dispatch::detail

#include <asio/post.hpp>

namespace dispatch::detail {

template <typename Executor>
void RunLoop::postVia(const Executor& executor, Task task) {
    queued_.fetch_add(1, std::memory_order_release);
    asio::post(executor, [this, task = std::move(task)]() mutable {
        queued_.fetch_sub(1, std::memory_order_relaxed);
        running_.fetch_add(1, std::memory_order_relaxed);
        std::move(task)();
        running_.fetch_sub(1, std::memory_order_release);
    });
    wakeFollowerIfAllBusy();
}

}  // namespace dispatch::detail
