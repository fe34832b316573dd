#pragma once
// Server behaviours that download tests share: a body cut short by a dropped connection, and a gate
// that holds requests until several have arrived, so that only concurrent transfers get through.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace tarn::testing {

// Announces a 1 MiB body and closes the connection after its first quarter.
inline void respondWithBodyCutShort(httplib::Response& res) {
    res.set_content_provider(1024 * 1024, "image/jpeg", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset >= 256 * 1024) {
            return false;  // closes the connection with three quarters of the body unsent
        }
        const std::string chunk(64 * 1024, 'x');
        sink.write(chunk.data(), chunk.size());
        return true;
    });
}

class ArrivalGate {
public:
    explicit ArrivalGate(int count) : count_(count) {}

    // Called by a handler: returns once `count` requests have arrived (at most ten seconds).
    void arriveAndWait() {
        std::unique_lock lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(60), [this] { return arrived_ >= count_; });
    }

private:
    const int count_;
    int arrived_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace tarn::testing
