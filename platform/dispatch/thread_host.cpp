/*
 * Owns the program's threads and registers itself in the current device context's slot, which
 * current() and exists() read. The constructor builds the queues in start-up order and makes every
 * thread except the main one while the termination signals are blocked; shutDown, also run by the
 * destructor, stops them in reverse and joins the serial-pool threads.
 */
#include "platform/dispatch/thread_host.hpp"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cassert>

#include "platform/device/device_context.hpp"
#include "platform/dispatch/termination_signals.hpp"

namespace dispatch {
namespace {

// The device context's thread host: the one made while the context is current, owned by its maker.
struct CurrentHost {
    std::atomic<ThreadHost*> host{nullptr};
};

std::shared_ptr<CurrentHost> currentHostSlot() {
    return device::DeviceContext::current().part<CurrentHost>(device::DevicePart::threadHost);
}

// hardware_concurrency may answer 0, so at least one core is counted.
std::size_t cores() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace

ThreadHost::ThreadHost() : ThreadHost(Settings{}) {}

ThreadHost::ThreadHost(Settings settings) : registration_(currentHostSlot()) {
    ThreadHost* expected = nullptr;
    [[maybe_unused]] bool first =
        std::static_pointer_cast<CurrentHost>(registration_)->host.compare_exchange_strong(expected, this);
    // Only the first host in a context swaps itself in; a second trips the assert where asserts
    // are enabled.
    assert(first && "one thread host at a time");

    mainQueue_ = std::make_shared<MainQueue>();
    // Termination signals stay with the main thread (termination_signals.hpp).
    const TerminationSignalsBlocked onTheMainThreadOnly;

    serialPool_ = std::make_shared<detail::RunLoop>();
    std::size_t serialThreads =
        settings.serialQueueThreads != 0 ? settings.serialQueueThreads : std::min<std::size_t>(4, cores());
    for (std::size_t i = 0; i < serialThreads; ++i) {
        serialThreads_.emplace_back([pool = serialPool_.get()] {
            pthread_setname_np(pthread_self(), "tarn.serial");
            // Every pool thread runs the same loop; the raw pointer stays valid because shutDown
            // joins these threads before the host releases serialPool_.
            pool->run();
        });
    }

    cooperativePool_ = std::make_shared<CooperativePool>(
        settings.cooperativeThreads != 0 ? settings.cooperativeThreads : cores());
    urlSessionCallbacks_ = makeSerialQueue("tarn.urlsession.callbacks");
    javaScriptThread_ = std::make_shared<ThreadQueue>("tarn.javascript");
}

ThreadHost::~ThreadHost() {
    shutDown();
    ThreadHost* self = this;
    std::static_pointer_cast<CurrentHost>(registration_)->host.compare_exchange_strong(self, nullptr);
}

ThreadHost& ThreadHost::current() {
    ThreadHost* host = currentHostSlot()->host.load();
    assert(host && "no thread host: the program makes one at start");
    return *host;
}

bool ThreadHost::exists() { return currentHostSlot()->host.load() != nullptr; }

std::shared_ptr<SerialQueue> ThreadHost::makeSerialQueue(std::string label) {
    return std::make_shared<SerialQueue>(serialPool_, std::move(label));
}

void ThreadHost::shutDown() {
    // A second call, such as the destructor's after an explicit one, does nothing.
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    javaScriptThread_->stop();
    cooperativePool_->stop();
    serialPool_->stop();
    for (auto& thread : serialThreads_) {
        thread.join();
    }
    serialThreads_.clear();
}

}  // namespace dispatch
