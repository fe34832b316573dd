/*
 * Drives the main queue on a RunLoop that only the creating thread runs, while any thread may post
 * into it. quit() records a status and a pending flag and then stops the loop. run() and runFor()
 * restart the loop before they test that flag, so a quit that came before the loop started still
 * ends the next run. Termination signals reach the loop through a wake descriptor that is read as
 * an ordinary loop event.
 */
#include "platform/dispatch/main_queue.hpp"

#include <asio/buffer.hpp>
#include <cassert>

#include "platform/dispatch/termination_signals.hpp"

namespace dispatch {

MainQueue::MainQueue() : owner_(std::this_thread::get_id()) {}

bool MainQueue::post(Task task) {
    loop_.post(std::move(task));
    return true;
}

bool MainQueue::postDelayed(Task task, std::chrono::milliseconds delay) {
    loop_.postDelayed(std::move(task), delay);
    return true;
}

bool MainQueue::runsTasksOnCurrentThread() const { return std::this_thread::get_id() == owner_; }

int MainQueue::run() {
    assert(runsTasksOnCurrentThread() && "the main loop runs on the main thread");
    // A quit() that came before the loop started still ends it: restart first, then look.
    loop_.restart();
    if (!quitPending_.exchange(false)) {
        loop_.run();
        // Clears the flag that this run's own quit set, so the next run() starts afresh.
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
    // runUntil answers true only when stop() ended the run; a timeout leaves the pending flag
    // untouched.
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

namespace dispatch {

bool MainQueue::quitOnTerminationSignals(std::chrono::milliseconds grace) {
    if (!TerminationSignals::install(grace)) {
        return false;
    }
    // A second call keeps the existing wake reader instead of opening another.
    if (terminationWake_) {
        return true;
    }
    const int wake = TerminationSignals::openWakeDescriptor();
    if (wake < 0) {
        return false;
    }
    terminationWake_ = std::make_unique<asio::posix::stream_descriptor>(loop_.context(), wake);
    terminationWake_->async_read_some(asio::buffer(&terminationCount_, sizeof terminationCount_),
                                      [this](const std::error_code& error, std::size_t) {
                                          // The read is armed once; for example SIGTERM (15) gives
                                          // quit(143).
                                          if (!error) quit(128 + TerminationSignals::received());
                                      });
    return true;
}

}  // namespace dispatch
