#pragma once
// The one interface of every queue in the program: the main queue, the JavaScript thread, each
// module's method queue, the cooperative pool and the URL session's callback queue. Code receives
// runners; it never makes threads. Posting from any thread is safe.

#include <chrono>
#include <memory>

#include "platform/dispatch/once_function.hpp"

namespace dispatch {

using Task = OnceFunction<void()>;

class TaskRunner {
public:
    virtual ~TaskRunner() = default;

    // Queues the task. A serial runner runs its tasks one at a time in the order posted.
    virtual void post(Task task) = 0;

    // Queues the task to run no earlier than `delay` from now.
    virtual void postDelayed(Task task, std::chrono::milliseconds delay) = 0;

    // True when called from a thread on which this runner runs its tasks (for a serial runner: from
    // inside one of its tasks).
    virtual bool runsTasksOnCurrentThread() const = 0;
};

using TaskRunnerRef = std::shared_ptr<TaskRunner>;

}  // namespace dispatch
