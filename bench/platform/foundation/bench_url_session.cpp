// Covers downloaded at once from a loopback server through the URL session, each moved into the
// app-group container within its completion: 100 bodies of 1 MB, then 10 of 10 MB, in one run.
// Reported: throughput (bytes/s) and the peak resident memory above the level before the case,
// sampled every millisecond while it runs. Bodies go to disk, so that peak must not grow with the
// body size.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "bench/platform/foundation/peak_resident_sampler.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/device_home.hpp"
#include "platform/foundation/file_manager.hpp"
#include "platform/foundation/url_session.hpp"
#include "tests/platform/foundation/loopback_http_server.hpp"
#include "tests/platform/foundation/serial_test_queue.hpp"
#include "tests/platform/foundation/temporary_folder.hpp"

namespace {

using namespace foundation;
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
        Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources");
        setDeviceHome(home.path());
        container = *FileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier("group.app.tarn");
        temporaryItems = FileManager::defaultManager().temporaryItemsDirectoryInDirectory(*container).value();
        session = URLSession::sessionWithConfiguration({}, queue);
    }

    std::string body;
    testing_support::LoopbackHTTPServer server;
    testing_support::TemporaryFolder home;
    std::shared_ptr<testing_support::SerialTestQueue> queue = std::make_shared<testing_support::SerialTestQueue>();
    std::optional<URL> container;
    std::optional<URL> temporaryItems;
    std::shared_ptr<URLSession> session;
};

std::string coverName(int i) {
    std::string name = "cover";
    name.append(std::to_string(i)).append(".jpg");
    return name;
}

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_DownloadCoversAtOnce(benchmark::State& state) {
    Fixture& f = fixture();
    const int count = static_cast<int>(state.range(0));
    const std::size_t size = static_cast<std::size_t>(state.range(1)) * kMiB;
    const std::size_t before = residentBytes();
    PeakResidentSampler sampler;
    int failures = 0;
    for (auto _ : state) {
        std::mutex m;
        std::condition_variable cv;
        int left = count;
        for (int i = 0; i < count; ++i) {
            const std::string name = coverName(i);
            const URL destination = f.container->appendingPathComponent(name);
            std::string path = "/";
            path.append(std::to_string(size)).append("/").append(name);
            auto task = f.session->downloadTaskWithURL(*URL::fromString(f.server.url(path)), *f.temporaryItems,
                [&, destination](std::optional<URL> location, std::optional<URLResponse> response,
                                 std::optional<NSError> error) {
                    const bool ok = !error && location && response && response->http &&
                                    response->http->statusCode == 200 &&
                                    !FileManager::defaultManager().moveItemAtURL(*location, destination);
                    std::lock_guard lock(m);
                    failures += ok ? 0 : 1;
                    if (--left == 0) {
                        cv.notify_all();
                    }
                });
            task->resume();
        }
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return left == 0; });
        lock.unlock();
        state.PauseTiming();
        for (int i = 0; i < count; ++i) {
            std::filesystem::remove(std::filesystem::path(f.container->path()) / coverName(i));
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count * static_cast<int64_t>(size));
    state.counters["failures"] = failures;
    state.counters["peak_rss_above_start_MiB"] = static_cast<double>(sampler.peak() - std::min(sampler.peak(), before)) / kMiB;
    state.counters["rss_start_MiB"] = static_cast<double>(before) / kMiB;
}

BENCHMARK(BM_DownloadCoversAtOnce)
    ->Args({100, 1})
    ->Args({10, 10})
    ->ArgNames({"covers", "MiB"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
