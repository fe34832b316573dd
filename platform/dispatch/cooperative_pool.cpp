/*
 * Runs the cooperative pool on an Asio thread pool: tasks are posted straight to it, delayed tasks
 * wait on a steady timer, and coroutines start through co_spawn, whose completion logs any escaped
 * exception. stop() sets the atomic flag before it halts and joins the threads, so later posts
 * answer false. resumeOn moves a running coroutine onto any TaskRunner by posting its continuation
 * there.
 */
#include "platform/dispatch/cooperative_pool.hpp"

#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <exception>
#include <memory>
#include <string>

#include "platform/logging/log.hpp"

namespace dispatch {

// Zero threads becomes one, so the pool always has a thread to run tasks.
CooperativePool::CooperativePool(std::size_t threads) : pool_(threads == 0 ? 1 : threads) {}

CooperativePool::~CooperativePool() { stop(); }

bool CooperativePool::post(Task task) {
    if (stopped_.load()) {
        return false;
    }
    asio::post(pool_, std::move(task));
    return true;
}

bool CooperativePool::postDelayed(Task task, std::chrono::milliseconds delay) {
    if (stopped_.load()) {
        return false;
    }
    auto timer = std::make_shared<asio::steady_timer>(pool_, delay);
    // The handler holds the timer's shared_ptr, which keeps the timer alive until it completes; an
    // error code drops the task unrun.
    timer->async_wait([timer, task = std::move(task)](const std::error_code& error) mutable {
        if (!error) {
            std::move(task)();
        }
    });
    return true;
}

bool CooperativePool::runsTasksOnCurrentThread() const {
    return const_cast<asio::thread_pool&>(pool_).get_executor().running_in_this_thread();
}

void CooperativePool::spawn(Async<void> task) {
    asio::co_spawn(pool_, std::move(task), [](std::exception_ptr failure) {
        if (!failure) {
            return;
        }
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            logging::writeDiagnostic(std::string("cooperative pool: a task ended with an exception: ") +
                                     error.what());
        } catch (...) {
            logging::writeDiagnostic("cooperative pool: a task ended with an exception");
        }
    });
}

Async<void> CooperativePool::sleepFor(std::chrono::milliseconds delay) {
    // Only this coroutine waits on the timer; the thread goes back to other pool work until it
    // expires.
    asio::steady_timer timer(co_await asio::this_coro::executor, delay);
    co_await timer.async_wait(asio::use_awaitable);
}

void CooperativePool::stop() {
    // The flag goes first, so posts that race with shut-down are refused instead of queued on a
    // stopping pool.
    stopped_.store(true);
    pool_.stop();
    pool_.join();
}

Async<void> resumeOn(TaskRunner& runner) {
    // Suspends the coroutine and hands its continuation to the runner as an ordinary task.
    co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
        [&runner](auto handler) {
            auto shared = std::make_shared<decltype(handler)>(std::move(handler));
            // A runner that has shut down drops the continuation, and the task ends there, as a
            // queued task of that runner would.
            static_cast<void>(runner.post([shared]() mutable { (*shared)(); }));
        },
        asio::use_awaitable);
}

}  // namespace dispatch
