#pragma once
// A serial queue with a thread of its own and its own run loop: the JavaScript thread. Contract: tasks
// run one at a time in the order posted, on that one thread; a delayed task runs no earlier than its
// delay. stop() lets the running task finish and joins the thread; tasks still queued then are
// destroyed without running. Posting from any thread is safe, also after stop() (the task is dropped,
// and the post answers false).

#include <string>
#include <thread>

#include "platform/dispatch/run_loop.hpp"
#include "platform/dispatch/task_runner.hpp"

namespace dispatch {

class ThreadQueue final : public TaskRunner {
public:
    explicit ThreadQueue(std::string label);
    ~ThreadQueue() override;

    [[nodiscard]] bool post(Task task) override;
    [[nodiscard]] bool postDelayed(Task task, std::chrono::milliseconds delay) override;
    bool runsTasksOnCurrentThread() const override;

    const std::string& label() const { return label_; }
    void stop();

private:
    std::string label_;
    detail::RunLoop loop_;
    std::thread thread_;
};

}  // namespace dispatch
