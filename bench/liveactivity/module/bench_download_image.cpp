// Covers cached at once through downloadImage from a loopback server: 100 bodies of 1 MB, then 10 of
// 10 MB, in one run. Each call does the whole operation (support check, URL, container, cache
// look-up, download on the shared session, move into the container, result document). Reported:
// throughput (bytes/s) and the peak resident memory above the level before the case. Bodies go to
// disk, so that peak must not grow with the body size.

#include <benchmark/benchmark.h>

#include "bench/support/covers_at_once.hpp"
#include "liveactivity/module/cover_image_cache.hpp"
#include "platform/foundation/network/url_session.hpp"
#include "tests/support/cover_cache_device.hpp"
#include "tests/support/serial_test_queue.hpp"

namespace {

struct Fixture {
    Fixture() {
        foundation::URLSession::setSharedSession(foundation::URLSession::sessionWithConfiguration({}, queue));
    }

    tarn::testing::CoverServer server;
    tarn::testing::CoverCacheDevice device;
    std::shared_ptr<tarn::testing::SerialTestQueue> queue =
        std::make_shared<tarn::testing::SerialTestQueue>();
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_DownloadImageCoversAtOnce(benchmark::State& state) {
    Fixture& f = fixture();
    tarn::testing::runCoversAtOnce(state, f.server, f.device.container(),
        [](const std::string& url, const std::string&, std::function<void(bool)> finished) {
            auto blocks = runtime::PromiseBlocks::make("bench.downloadImage",
                [finished = std::move(finished)](runtime::Settlement s) {
                    finished(s.resolved && s.value.isString() &&
                             s.value.asString().find(R"("statusCode":200)") != std::string::npos);
                });
            tarn::downloadImage(url, tarn::ResolveFunction(std::move(blocks.resolve)),
                                tarn::RejectFunction(std::move(blocks.reject)));
        });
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
