#pragma once
// The one owner of every thread of the program, in the manner of a thread host: the main queue (the
// process's main thread, driven by its main loop), the JavaScript thread, the pool under the serial
// queues (each module's method queue, the URL session's callback queue) and the cooperative pool.
// Code receives runners from here; it never makes threads.
//
// Start-up order (constructor): the main queue is bound to the constructing thread, which must be the
// main thread; then the serial-queue pool, the cooperative pool, the URL session's callback queue and
// last the JavaScript thread. Those threads are made with the termination signals blocked, so that
// only the main thread takes them. Shut-down order (shutDown(), also run by the destructor) is the reverse:
// the JavaScript thread first (its owner, the runtime, has released the engine by then), then the
// cooperative pool, then the serial-queue pool; the main queue goes last, with the host. At each step
// the running tasks finish and the queued ones are destroyed without running, so a resolve block or a
// completion still queued is dropped, not run.
//
// Two threads of the program stand apart, each started and joined by its owner: the control socket
// server's I/O thread and the URL session's transfer thread. Both block in a poll of their own
// descriptors, which no queue here can wait on, and run no task of the program (their headers say
// more); both are stopped before shutDown(). The JavaScript engine starts helper threads of its own.
//
// One host exists at a time in a device context (platform/device/device_context.hpp): the host
// registers with the context that is current when it is made, and ThreadHost::current() answers the
// current context's host for code that needs a shared queue (the cooperative pool, the URL session's
// callback queue) without being handed one. Its maker owns it, so that the order above stays written
// in one place.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/cooperative_pool.hpp"
#include "platform/dispatch/main_queue.hpp"
#include "platform/dispatch/run_loop.hpp"
#include "platform/dispatch/serial_queue.hpp"
#include "platform/dispatch/thread_queue.hpp"

namespace dispatch {

class ThreadHost {
public:
    struct Settings {
        std::size_t serialQueueThreads = 0;    // 0: min(4, cores)
        std::size_t cooperativeThreads = 0;    // 0: one per core
    };

    ThreadHost();
    explicit ThreadHost(Settings settings);
    ~ThreadHost();
    ThreadHost(const ThreadHost&) = delete;
    ThreadHost& operator=(const ThreadHost&) = delete;

    static ThreadHost& current();
    static bool exists();

    MainQueue& mainQueue() { return *mainQueue_; }
    const std::shared_ptr<MainQueue>& mainQueueRef() const { return mainQueue_; }
    const std::shared_ptr<ThreadQueue>& javaScriptThread() const { return javaScriptThread_; }
    CooperativePool& cooperativePool() { return *cooperativePool_; }
    const std::shared_ptr<CooperativePool>& cooperativePoolRef() const { return cooperativePool_; }
    const std::shared_ptr<SerialQueue>& urlSessionCallbackQueue() const { return urlSessionCallbacks_; }

    // A new serial queue on the shared serial-queue pool (a module's method queue, for instance).
    std::shared_ptr<SerialQueue> makeSerialQueue(std::string label);

    void shutDown();

private:
    std::shared_ptr<MainQueue> mainQueue_;
    std::shared_ptr<detail::RunLoop> serialPool_;
    std::vector<std::thread> serialThreads_;
    std::shared_ptr<CooperativePool> cooperativePool_;
    std::shared_ptr<SerialQueue> urlSessionCallbacks_;
    std::shared_ptr<ThreadQueue> javaScriptThread_;
    bool shutDown_ = false;
    // The device context's slot this host registered in; kept, so that it outlives the host.
    std::shared_ptr<void> registration_;
};

}  // namespace dispatch
