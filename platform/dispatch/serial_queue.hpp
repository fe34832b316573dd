#pragma once
// Stands for a serial dispatch queue (a module's method queue, the URL session's callback queue): a
// strand over the shared serial-queue pool. Contract: tasks run one at a time in the order posted,
// never two at once and never on the main thread, though not always on the same pool thread; a delayed
// task runs no earlier than its delay, after the tasks posted before it that are due. Tasks still
// queued when the pool stops are destroyed without running. Posting from any thread is safe.
// Made by ThreadHost::makeSerialQueue; a queue keeps its pool's loop alive, so posting after shut-down
// is safe (the task is dropped, and the post answers false).

#include <asio/io_context.hpp>
#include <asio/strand.hpp>
#include <memory>
#include <string>

#include "platform/dispatch/run_loop.hpp"
#include "platform/dispatch/task_runner.hpp"

namespace dispatch {

class SerialQueue final : public TaskRunner {
public:
    SerialQueue(std::shared_ptr<detail::RunLoop> pool, std::string label);

    [[nodiscard]] bool post(Task task) override;
    [[nodiscard]] bool postDelayed(Task task, std::chrono::milliseconds delay) override;
    bool runsTasksOnCurrentThread() const override;

    const std::string& label() const { return label_; }
    // True once the pool under the queue has stopped: posts are dropped from then on.
    bool isShutDown() const { return pool_->stopped(); }

private:
    std::shared_ptr<detail::RunLoop> pool_;
    asio::strand<asio::io_context::executor_type> strand_;
    std::string label_;
};

}  // namespace dispatch
