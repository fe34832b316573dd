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

    // Queues the task and answers true, or answers false when the runner has shut down and the task
    // will never run (it is destroyed at once). A caller that counted on the task running must handle
    // false. A queued task can still be dropped by a shut-down that comes before it runs: each
    // runner's header says what happens to pending work. A serial runner runs its tasks one at a time
    // in the order posted.
    [[nodiscard]] virtual bool post(Task task) = 0;

    // The same, for a task to run no earlier than `delay` from now.
    [[nodiscard]] virtual bool postDelayed(Task task, std::chrono::milliseconds delay) = 0;

    // True when called from a thread on which this runner runs its tasks (for a serial runner: from
    // inside one of its tasks).
    virtual bool runsTasksOnCurrentThread() const = 0;
};

using TaskRunnerRef = std::shared_ptr<TaskRunner>;

}  // namespace dispatch
