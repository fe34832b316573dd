/*
 * Builds a serial queue as an Asio strand over a shared RunLoop, so its tasks run one at a time on
 * whichever pool thread takes them, and postVia counts them for the loop.
 */
#include "platform/dispatch/serial_queue.hpp"

#include <asio/steady_timer.hpp>
#include <memory>

namespace dispatch {

SerialQueue::SerialQueue(std::shared_ptr<detail::RunLoop> pool, std::string label)
    : pool_(std::move(pool)), strand_(asio::make_strand(pool_->context())), label_(std::move(label)) {}

bool SerialQueue::post(Task task) {
    if (pool_->stopped()) {
        return false;
    }
    pool_->postVia(strand_, std::move(task));
    return true;
}

bool SerialQueue::postDelayed(Task task, std::chrono::milliseconds delay) {
    if (pool_->stopped()) {
        return false;
    }
    // The timer waits on the pool; when it fires, the task joins the strand like any other.
    auto timer = std::make_shared<asio::steady_timer>(pool_->context(), delay);
    // The pool is held only weakly here, so a pending timer does not keep the loop alive; if the
    // pool is gone or stopped when the timer fires, the task is dropped.
    timer->async_wait([weakPool = std::weak_ptr(pool_), strand = strand_, timer, task = std::move(task)](
                          const std::error_code& error) mutable {
        auto pool = weakPool.lock();
        if (!error && pool && !pool->stopped()) {
            pool->postVia(strand, std::move(task));
        }
    });
    return true;
}

bool SerialQueue::runsTasksOnCurrentThread() const { return strand_.running_in_this_thread(); }

}  // namespace dispatch
