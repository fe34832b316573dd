#pragma once
// A serial runner on one thread of its own, for tests that need a queue for a handler before the
// real queues exist. Delayed tasks wait in time order; pending tasks are dropped when it is destroyed.

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/dispatch/task_runner.hpp"

namespace tarn::testing {

class ThreadTaskRunner final : public dispatch::TaskRunner {
public:
    ThreadTaskRunner() : thread_([this] { run(); }) {}
    ~ThreadTaskRunner() override {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void post(dispatch::Task task) override { postDelayed(std::move(task), std::chrono::milliseconds(0)); }

    void postDelayed(dispatch::Task task, std::chrono::milliseconds delay) override {
        {
            std::lock_guard lock(mutex_);
            tasks_.emplace(std::make_pair(std::chrono::steady_clock::now() + delay, sequence_++), std::move(task));
        }
        wake_.notify_all();
    }

    bool runsTasksOnCurrentThread() const override { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            if (tasks_.empty()) {
                wake_.wait(lock);
                continue;
            }
            const auto due = tasks_.begin()->first.first;
            if (std::chrono::steady_clock::now() < due) {
                wake_.wait_until(lock, due);
                continue;
            }
            dispatch::Task task = std::move(tasks_.begin()->second);
            tasks_.erase(tasks_.begin());
            lock.unlock();
            std::move(task)();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::pair<std::chrono::steady_clock::time_point, unsigned long>, dispatch::Task> tasks_;
    unsigned long sequence_ = 0;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace tarn::testing
