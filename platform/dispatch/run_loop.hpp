#pragma once
// The loop under every queue that owns threads: an Asio io_context plus counts of tasks queued and
// running. One thread of a loop leads: it runs the context, and when it runs out of work it spins
// briefly on the queued count before it blocks, because a thread hop (script → method queue →
// script) that has to wake a sleeping thread costs several microseconds, and most hops in this
// program are answered within a few. The other threads of a loop (a pool) follow: they sleep on the
// loop's own condition and join in only when tasks wait while every awake thread has been busy for a
// while (a poster wakes one), so that quick hops cost no wake-ups and long tasks of one strand do not
// hold up the others. A post can come while a thread is free that then takes a long task; to see
// that, one sleeping follower watches, looking every two milliseconds while the loop is in use. Once
// the loop has been idle for a while the watcher sleeps without a time limit too, so an idle loop
// wakes nobody; the first task that starts after that wakes a watcher again. Not a public queue: the
// queues in this folder wrap it.

#include <asio/io_context.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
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
    enum class Watcher { None, Called, Present };

    bool lead(std::chrono::steady_clock::time_point deadline);
    void follow();
    void spinForWork(std::chrono::steady_clock::time_point deadline);
    void wakeFollowerIfAllBusy();
    bool allBusyForAWhile() const;
    bool idleForAWhile() const;
    void noteTaskStarted();
    void wakeWatcher();
    void setWatcher(Watcher state);

    asio::io_context context_;
    std::chrono::microseconds spin_;
    std::atomic<int> queued_{0};
    std::atomic<int> running_{0};
    std::atomic<int> awake_{0};
    std::atomic<std::int64_t> lastTaskStartNs_{0};
    std::atomic<bool> led_{false};
    std::atomic<bool> stopping_{false};

    std::mutex followersMutex_;
    std::condition_variable followersWake_;
    int sleepingFollowers_ = 0;  // under followersMutex_
    int wakeUps_ = 0;            // under followersMutex_
    // Whether a sleeping follower watches: none, one is woken to take the role, one does. Written
    // under followersMutex_; `watching_` (not None) and `parked_` are read without it as a task starts.
    Watcher watcher_ = Watcher::None;
    std::atomic<bool> watching_{false};
    std::atomic<int> parked_{0};  // sleeping followers that wait without a time limit
};

}  // namespace dispatch::detail

#include <asio/post.hpp>

namespace dispatch::detail {

template <typename Executor>
void RunLoop::postVia(const Executor& executor, Task task) {
    asio::post(executor, [this, task = std::move(task)]() mutable {
        noteTaskStarted();
        std::move(task)();
        running_.fetch_sub(1, std::memory_order_release);
    });
    // Counted only once the task is in the queue: a spinner that saw it earlier would fight the
    // poster for the queue's lock. (The task may start first; the count then dips below zero briefly.)
    queued_.fetch_add(1, std::memory_order_release);
    wakeFollowerIfAllBusy();
}

}  // namespace dispatch::detail
