/*
 * Sends each log record to every sink that a live ScopedSink has installed, in the order they were
 * installed, or straight to the process's stdout or stderr when none is installed. One
 * process-wide mutex guards both the registry and the delivery.
 */
#include "platform/logging/log.hpp"

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/logging/descriptor_sink.hpp"

namespace logging {
namespace {

std::mutex& coreMutex() {
    static std::mutex mutex;
    return mutex;
}

// Never destroyed: a thread may still log while the process exits.
std::vector<const Sink*>& installedSinks() {
    static auto* sinks = new std::vector<const Sink*>();
    return *sinks;
}

}  // namespace

void write(const Record& record) {
    // Records are delivered one at a time under this lock; a sink that called `write` again would
    // lock this non-recursive mutex a second time.
    std::lock_guard lock(coreMutex());
    const auto& sinks = installedSinks();
    if (sinks.empty()) {
        writeLine(record.stream == Stream::StandardOutput ? STDOUT_FILENO : STDERR_FILENO, record.line);
        return;
    }
    for (const Sink* sink : sinks) {
        (*sink)(record);
    }
}

ScopedSink::ScopedSink(Sink sink) : sink_(std::move(sink)) {
    std::lock_guard lock(coreMutex());
    // The registry keeps the address of `sink_`, so that sink stays reachable only until the
    // destructor removes the address.
    installedSinks().push_back(&sink_);
}

ScopedSink::~ScopedSink() {
    std::lock_guard lock(coreMutex());
    auto& sinks = installedSinks();
    // Only the entry of this ScopedSink is erased, and the sinks left keep their order.
    sinks.erase(std::find(sinks.begin(), sinks.end(), &sink_));
}

}  // namespace logging
