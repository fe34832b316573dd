// Covers cached at once through downloadImage from a loopback server: 100 bodies of 1 MB, then 10 of
// 10 MB, in one run. Each call does the whole operation (support check, URL, container, cache
// look-up, download on the shared session, move into the container, result document). Reported:
// throughput (bytes/s) and the peak resident memory above the level before the case. Bodies go to
// disk, so that peak must not grow with the body size.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

#include "bench/platform/foundation/peak_resident_sampler.hpp"
#include "liveactivity/model/app_group.hpp"
#include "liveactivity/module/cover_image_cache.hpp"
#include "platform/foundation/url_session.hpp"
#include "tests/liveactivity/module/cover_cache_device.hpp"
#include "tests/platform/foundation/loopback_http_server.hpp"
#include "tests/platform/foundation/serial_test_queue.hpp"

namespace {

using bench_support::PeakResidentSampler;
using bench_support::residentBytes;

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kLargestBody = 10 * kMiB;

struct Fixture {
    Fixture() : server(160) {
        body.resize(kLargestBody);
        for (std::size_t i = 0; i < body.size(); ++i) {
            body[i] = static_cast<char>((i * 131) & 0xFF);
        }
        // Served straight from the one buffer, so the server adds no copy per request.
        server.server().Get(R"(/(\d+)/cover\d+\.jpg)", [this](const httplib::Request& req, httplib::Response& res) {
            const std::size_t size = std::stoul(req.matches[1]);
            res.set_content_provider(size, "image/jpeg", [this](size_t offset, size_t length, httplib::DataSink& sink) {
                sink.write(body.data() + offset, std::min<size_t>(length, 256 * 1024));
                return true;
            });
        });
        server.start();
        foundation::URLSession::setSharedSession(foundation::URLSession::sessionWithConfiguration({}, queue));
    }

    std::string body;
    foundation::testing_support::LoopbackHTTPServer server;
    tarn_test::CoverCacheDevice device;
    std::shared_ptr<foundation::testing_support::SerialTestQueue> queue =
        std::make_shared<foundation::testing_support::SerialTestQueue>();
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

std::string coverName(int i) { return "cover" + std::to_string(i) + ".jpg"; }

void BM_DownloadImageCoversAtOnce(benchmark::State& state) {
    Fixture& f = fixture();
    const int count = static_cast<int>(state.range(0));
    const std::size_t size = static_cast<std::size_t>(state.range(1)) * kMiB;
    const std::string stored200 = R"("statusCode":200)";
    const std::size_t before = residentBytes();
    PeakResidentSampler sampler;
    int failures = 0;
    for (auto _ : state) {
        std::mutex m;
        std::condition_variable cv;
        int left = count;
        for (int i = 0; i < count; ++i) {
            auto blocks = runtime::PromiseBlocks::make("bench.downloadImage", [&](runtime::Settlement s) {
                const bool ok = s.resolved && s.value.isString() &&
                                s.value.asString().find(stored200) != std::string::npos;
                std::lock_guard lock(m);
                failures += ok ? 0 : 1;
                if (--left == 0) {
                    cv.notify_all();
                }
            });
            tarn::downloadImage(f.server.url("/" + std::to_string(size) + "/" + coverName(i)),
                                tarn::ResolveFunction(std::move(blocks.resolve)),
                                tarn::RejectFunction(std::move(blocks.reject)));
        }
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return left == 0; });
        lock.unlock();
        state.PauseTiming();
        for (int i = 0; i < count; ++i) {
            std::filesystem::remove(f.device.container() / coverName(i));
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count * static_cast<int64_t>(size));
    state.counters["failures"] = failures;
    state.counters["peak_rss_above_start_MiB"] =
        static_cast<double>(sampler.peak() - std::min(sampler.peak(), before)) / kMiB;
    state.counters["rss_start_MiB"] = static_cast<double>(before) / kMiB;
}

BENCHMARK(BM_DownloadImageCoversAtOnce)
    ->Args({100, 1})
    ->Args({10, 10})
    ->ArgNames({"covers", "MiB"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
