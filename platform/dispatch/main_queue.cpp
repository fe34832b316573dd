#include "platform/dispatch/main_queue.hpp"

#include <cassert>

namespace dispatch {

MainQueue::MainQueue() : owner_(std::this_thread::get_id()) {}

void MainQueue::post(Task task) { loop_.post(std::move(task)); }

void MainQueue::postDelayed(Task task, std::chrono::milliseconds delay) {
    loop_.postDelayed(std::move(task), delay);
}

bool MainQueue::runsTasksOnCurrentThread() const { return std::this_thread::get_id() == owner_; }

int MainQueue::run() {
    assert(runsTasksOnCurrentThread() && "the main loop runs on the main thread");
    loop_.restart();
    loop_.run();
    return status_.load();
}

bool MainQueue::runFor(std::chrono::milliseconds timeout) {
    assert(runsTasksOnCurrentThread() && "the main loop runs on the main thread");
    loop_.restart();
    return loop_.runUntil(std::chrono::steady_clock::now() + timeout);
}

void MainQueue::quit(int status) {
    status_.store(status);
    loop_.stop();
}

}  // namespace dispatch
