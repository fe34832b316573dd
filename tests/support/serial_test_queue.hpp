#pragma once
// A serial task runner on one thread of its own, for tests of code that takes a callback queue.
// Tasks run in the order posted; delayed tasks run once due. Pending tasks are dropped, unrun, when
// the queue is destroyed. `drain` waits for the tasks posted so far.

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/dispatch/task_runner.hpp"

namespace tarn::testing {

class SerialTestQueue final : public dispatch::TaskRunner {
public:
    SerialTestQueue() : thread_([this] { run(); }) {}
    ~SerialTestQueue() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    bool post(dispatch::Task task) override {
        return postDelayed(std::move(task), std::chrono::milliseconds(0));
    }

    bool postDelayed(dispatch::Task task, std::chrono::milliseconds delay) override {
        {
            std::lock_guard lock(mutex_);
            tasks_.emplace(Key{std::chrono::steady_clock::now() + delay, sequence_++}, std::move(task));
        }
        changed_.notify_all();
        return true;
    }

    bool runsTasksOnCurrentThread() const override { return std::this_thread::get_id() == thread_.get_id(); }

    // Waits (at most `limit`) until the tasks posted before this call have run; false on time-out.
    bool drain(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        static_cast<void>(post([&] {
            std::lock_guard lock(m);
            done = true;
            cv.notify_all();
        }));
        std::unique_lock lock(m);
        return cv.wait_for(lock, limit, [&] { return done; });
    }

private:
    using Key = std::pair<std::chrono::steady_clock::time_point, unsigned long>;

    void run() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (tasks_.empty()) {
                changed_.wait(lock);
                continue;
            }
            const auto due = tasks_.begin()->first.first;
            if (due > std::chrono::steady_clock::now()) {
                changed_.wait_until(lock, due);
                continue;
            }
            dispatch::Task task = std::move(tasks_.begin()->second);
            tasks_.erase(tasks_.begin());
            lock.unlock();
            std::move(task)();
            lock.lock();
        }
        auto dropped = std::move(tasks_);
        lock.unlock();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<Key, dispatch::Task> tasks_;
    unsigned long sequence_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tarn::testing
