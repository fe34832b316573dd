// Covers downloaded at once from a loopback server through the URL session, each moved into the
// app-group container within its completion: 100 bodies of 1 MB, then 10 of 10 MB, in one run.
// Reported: throughput (bytes/s) and the peak resident memory above the level before the case,
// sampled every millisecond while it runs. Bodies go to disk, so that peak must not grow with the
// body size.

#include <benchmark/benchmark.h>

#include "bench/support/covers_at_once.hpp"
#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/foundation/files/file_manager.hpp"
#include "platform/foundation/network/url_session.hpp"
#include "tests/support/serial_test_queue.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using namespace foundation;

struct Fixture {
    Fixture() {
        Bundle::main().setResourcePath(TARN_SOURCE_DIR "/resources");
        setDeviceHome(home.path());
        container = *FileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier("group.app.tarn");
        temporaryItems = FileManager::defaultManager().temporaryItemsDirectoryInDirectory(*container).value();
        session = URLSession::sessionWithConfiguration({}, queue);
    }

    tarn::testing::CoverServer server;
    tarn::testing::TempDir home;
    std::shared_ptr<tarn::testing::SerialTestQueue> queue =
        std::make_shared<tarn::testing::SerialTestQueue>();
    std::optional<URL> container;
    std::optional<URL> temporaryItems;
    std::shared_ptr<URLSession> session;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_DownloadCoversAtOnce(benchmark::State& state) {
    Fixture& f = fixture();
    tarn::testing::runCoversAtOnce(state, f.server, f.container->path(),
        [&f](const std::string& url, const std::string& name, std::function<void(bool)> finished) {
            const URL destination = f.container->appendingPathComponent(name);
            auto task = f.session->downloadTaskWithURL(*URL::fromString(url), *f.temporaryItems,
                [destination, finished = std::move(finished)](std::optional<URL> location,
                                                              std::optional<URLResponse> response,
                                                              std::optional<NSError> error) {
                    finished(!error && location && response && response->http && response->http->statusCode == 200 &&
                             !FileManager::defaultManager().moveItemAtURL(*location, destination));
                });
            task->resume();
        });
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
