#pragma once
// The process's resident memory for benchmarks: the current size, and a sampler that keeps the
// highest size seen, read every millisecond on a thread of its own while it lives.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace tarn::testing {

inline std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

class PeakResidentSampler {
public:
    PeakResidentSampler() : peak_(residentBytes()), thread_([this] { run(); }) {}
    ~PeakResidentSampler() {
        stop_ = true;
        thread_.join();
    }
    PeakResidentSampler(const PeakResidentSampler&) = delete;
    PeakResidentSampler& operator=(const PeakResidentSampler&) = delete;

    std::size_t peak() const { return peak_; }

private:
    void run() {
        while (!stop_) {
            peak_ = std::max(peak_.load(), residentBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::atomic<std::size_t> peak_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace tarn::testing
