#include "platform/dispatch/run_loop.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/steady_timer.hpp>
#include <memory>
#include <thread>

namespace dispatch::detail {

RunLoop::RunLoop(std::chrono::microseconds spin) : spin_(spin) {}

void RunLoop::post(Task task) { postVia(context_.get_executor(), std::move(task)); }

void RunLoop::postDelayed(Task task, std::chrono::milliseconds delay) {
    auto timer = std::make_shared<asio::steady_timer>(context_, delay);
    timer->async_wait([timer, task = std::move(task)](const std::error_code& error) mutable {
        if (!error) {
            std::move(task)();
        }
    });
}

void RunLoop::run() {
    runUntil(std::chrono::steady_clock::time_point::max());
}

bool RunLoop::runUntil(std::chrono::steady_clock::time_point deadline) {
    using Clock = std::chrono::steady_clock;
    auto guard = asio::make_work_guard(context_);
    auto idleSince = Clock::now();
    while (!stopped()) {
        if (context_.poll_one() > 0) {
            idleSince = Clock::now();
            continue;
        }
        spinForWork(std::min(deadline, idleSince + spin_));
        auto now = Clock::now();
        if (now >= deadline) {
            return stopped();
        }
        // Something was queued within the spin window: take it without sleeping. (It may belong to a
        // strand busy on another thread; then the window simply runs out.)
        if (now < idleSince + spin_ && queued_.load(std::memory_order_acquire) > 0) {
            continue;
        }
        if (stopped()) {
            break;
        }
        // Nothing came: block until a task, a timer or stop() arrives.
        if (deadline == Clock::time_point::max()) {
            context_.run_one();
        } else {
            context_.run_one_until(deadline);
        }
        idleSince = Clock::now();
    }
    return true;
}

void RunLoop::spinForWork(std::chrono::steady_clock::time_point deadline) {
    while (queued_.load(std::memory_order_acquire) == 0 && !stopped()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return;
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }
}

void RunLoop::stop() {
    stopping_.store(true, std::memory_order_release);
    context_.stop();
}

void RunLoop::restart() {
    stopping_.store(false, std::memory_order_release);
    context_.restart();
}

}  // namespace dispatch::detail
