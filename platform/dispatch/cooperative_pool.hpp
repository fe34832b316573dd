#pragma once
// Stands for the platform's shared cooperative thread pool and its asynchronous tasks: one thread per
// core. Contract: posted tasks run concurrently, in no promised order; a delayed task runs no earlier
// than its delay. spawn() starts a C++20 coroutine task (an Asio awaitable) on the pool; an exception
// that escapes a task is logged to standard error and ends only that task. At shut-down the pool lets
// the running tasks finish; queued tasks and suspended coroutines are destroyed without running.
//
//   pool.spawn([](std::string id) -> dispatch::Async<void> {
//       co_await dispatch::resumeOn(someQueue);   // hop to another runner
//       ...
//   }(id));

#include <asio/awaitable.hpp>
#include <asio/thread_pool.hpp>
#include <atomic>
#include <cstddef>

#include "platform/dispatch/task_runner.hpp"

namespace dispatch {

template <typename T>
using Async = asio::awaitable<T>;

class CooperativePool final : public TaskRunner {
public:
    explicit CooperativePool(std::size_t threads);
    ~CooperativePool() override;

    // After stop() these answer false and drop the task.
    [[nodiscard]] bool post(Task task) override;
    [[nodiscard]] bool postDelayed(Task task, std::chrono::milliseconds delay) override;
    bool runsTasksOnCurrentThread() const override;

    // Starts `task` on the pool; it runs until it finishes, on pool threads (or wherever it hops).
    void spawn(Async<void> task);

    // Sleeps inside a coroutine task without holding a pool thread.
    static Async<void> sleepFor(std::chrono::milliseconds delay);

    void stop();

private:
    asio::thread_pool pool_;
    std::atomic<bool> stopped_{false};
};

// Inside a coroutine task: continues the task as a task of `runner`.
Async<void> resumeOn(TaskRunner& runner);

}  // namespace dispatch
