#pragma once
// The "covers downloaded at once" case that the URL session and cover cache benchmarks share: a
// loopback server serving bodies of any size from one buffer, and a runner that starts
// `state.range(0)` covers of `state.range(1)` MiB at once, waits for all, removes the stored files
// between iterations and reports throughput, failures and the peak resident memory above the level
// before the case.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "bench/support/peak_resident_sampler.hpp"
#include "tests/support/loopback_http_server.hpp"

namespace tarn::testing {

inline constexpr std::size_t kMiB = 1024 * 1024;

inline std::string coverName(int i) { return "cover" + std::to_string(i) + ".jpg"; }

// Serves /<bytes>/cover<n>.jpg with the first <bytes> of one 10 MiB buffer, so the server adds no
// copy per request. 160 worker threads: every cover of a case is served at once.
class CoverServer {
public:
    static constexpr std::size_t kLargestBody = 10 * kMiB;

    CoverServer() : server_(160) {
        body_.resize(kLargestBody);
        for (std::size_t i = 0; i < body_.size(); ++i) {
            body_[i] = static_cast<char>((i * 131) & 0xFF);
        }
        server_.server().Get(R"(/(\d+)/cover\d+\.jpg)", [this](const httplib::Request& req, httplib::Response& res) {
            const std::size_t size = std::stoul(req.matches[1]);
            res.set_content_provider(size, "image/jpeg", [this](size_t offset, size_t length, httplib::DataSink& sink) {
                sink.write(body_.data() + offset, std::min<size_t>(length, 256 * 1024));
                return true;
            });
        });
        server_.start();
    }

    std::string url(std::size_t size, int i) const { return server_.url("/" + std::to_string(size) + "/" + coverName(i)); }

private:
    std::string body_;
    tarn::testing::LoopbackHTTPServer server_;
};

// Called once per cover with its URL and name; calls `finished(ok)` once, from any thread.
using StartCover = std::function<void(const std::string& url, const std::string& name, std::function<void(bool ok)> finished)>;

inline void runCoversAtOnce(benchmark::State& state, const CoverServer& server, const std::filesystem::path& container,
                            const StartCover& start) {
    const int count = static_cast<int>(state.range(0));
    const std::size_t size = static_cast<std::size_t>(state.range(1)) * kMiB;
    const std::size_t before = residentBytes();
    PeakResidentSampler sampler;
    std::mutex m;
    std::condition_variable cv;
    int failures = 0;
    for (auto _ : state) {
        int left = count;
        for (int i = 0; i < count; ++i) {
            start(server.url(size, i), coverName(i), [&](bool ok) {
                std::lock_guard lock(m);
                failures += ok ? 0 : 1;
                if (--left == 0) {
                    cv.notify_all();
                }
            });
        }
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return left == 0; });
        lock.unlock();
        state.PauseTiming();
        for (int i = 0; i < count; ++i) {
            std::filesystem::remove(container / coverName(i));
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count * static_cast<int64_t>(size));
    state.counters["failures"] = failures;
    state.counters["peak_rss_above_start_MiB"] =
        static_cast<double>(sampler.peak() - std::min(sampler.peak(), before)) / kMiB;
    state.counters["rss_start_MiB"] = static_cast<double>(before) / kMiB;
}

}  // namespace tarn::testing
