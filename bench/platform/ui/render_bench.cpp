// Lays out and renders a lock-screen-sized card at scale 3: layout alone, and layout plus drawing with
// a phone-sized cover (600 × 900) and with a 6000 × 4000 photo as the cover. "Warm" is a card drawn
// again as it was (text sizes and the decoded cover kept); "Cold" forgets both before each round, as
// for a card whose texts and cover are all new.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/support/lock_card.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/image_decoding.hpp"
#include "platform/ui/render.hpp"
#include "platform/ui/text_engine.hpp"
#include "tests/support/temp_dir.hpp"

namespace ui {
namespace {

using namespace tarn::testing;

const foundation::Date now(1'700'000'000);

// The covers, written once per run into a temporary folder that is removed at exit.
class Covers {
public:
    static Covers& get() {
        static Covers covers;
        return covers;
    }
    const ImageFile& cover(int width, int height) {
        const auto file = folder_ / (std::to_string(width) + "x" + std::to_string(height) + ".jpg");
        if (!std::filesystem::exists(file) && !writeCoverJPEG(file, width, height)) {
            std::abort();
        }
        images_.push_back(*ImageFile::open(file));
        return images_.back();
    }

private:
    Covers() = default;
    TempDir temp_;
    std::filesystem::path folder_ = temp_.path();
    std::vector<ImageFile> images_;
};

void forgetCaches() {
    detail::clearTextMeasurements();
    detail::clearDecodedImages();
}

void BM_LayoutLockCard(benchmark::State& state) {
    const View card = lockCard(Covers::get().cover(600, 900), now);
    const bool cold = state.range(0) != 0;
    for (auto _ : state) {
        if (cold) {
            forgetCaches();
        }
        benchmark::DoNotOptimize(layout(card, lockCardSize, now));
    }
}
BENCHMARK(BM_LayoutLockCard)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LayoutAndRenderLockCard(benchmark::State& state) {
    const View card =
        lockCard(Covers::get().cover(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))), now);
    const bool cold = state.range(2) != 0;
    for (auto _ : state) {
        if (cold) {
            forgetCaches();
        }
        const LayoutNode laidOut = layout(card, lockCardSize, now);
        benchmark::DoNotOptimize(render(laidOut, lockCardSize, RenderOptions{.scale = 3}));
    }
}
BENCHMARK(BM_LayoutAndRenderLockCard)
    ->ArgNames({"coverWidth", "coverHeight", "cold"})
    ->Args({600, 900, 0})
    ->Args({600, 900, 1})
    ->Args({6000, 4000, 0})
    ->Args({6000, 4000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ui

BENCHMARK_MAIN();
