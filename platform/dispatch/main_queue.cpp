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
    // A quit() that came before the loop started still ends it: restart first, then look.
    loop_.restart();
    if (!quitPending_.exchange(false)) {
        loop_.run();
        quitPending_.store(false);
    }
    return status_.load();
}

bool MainQueue::runFor(std::chrono::milliseconds timeout) {
    assert(runsTasksOnCurrentThread() && "the main loop runs on the main thread");
    loop_.restart();
    if (quitPending_.exchange(false)) {
        return true;
    }
    bool quitted = loop_.runUntil(std::chrono::steady_clock::now() + timeout);
    if (quitted) quitPending_.store(false);
    return quitted;
}

void MainQueue::quit(int status) {
    status_.store(status);
    quitPending_.store(true);
    loop_.stop();
}

}  // namespace dispatch
