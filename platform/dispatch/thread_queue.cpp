/*
 * Runs one thread on its own run loop; label_ and loop_ are declared before thread_, so both exist
 * when the thread starts.
 */
#include "platform/dispatch/thread_queue.hpp"

#include <pthread.h>

namespace dispatch {

ThreadQueue::ThreadQueue(std::string label) : label_(std::move(label)) {
    thread_ = std::thread([this] {
        // Thread names hold at most 15 characters plus the terminating zero.
        pthread_setname_np(pthread_self(), label_.substr(0, 15).c_str());
        loop_.run();
    });
}

ThreadQueue::~ThreadQueue() { stop(); }

bool ThreadQueue::post(Task task) {
    if (loop_.stopped()) {
        return false;
    }
    loop_.post(std::move(task));
    return true;
}

bool ThreadQueue::postDelayed(Task task, std::chrono::milliseconds delay) {
    if (loop_.stopped()) {
        return false;
    }
    loop_.postDelayed(std::move(task), delay);
    return true;
}

bool ThreadQueue::runsTasksOnCurrentThread() const { return std::this_thread::get_id() == thread_.get_id(); }

// The joinable check makes a second stop, such as the destructor's, only stop the loop again.
void ThreadQueue::stop() {
    loop_.stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace dispatch
