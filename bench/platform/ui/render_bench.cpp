// Lays out and renders a lock-screen-sized card at scale 3: layout alone, and layout plus drawing with
// a phone-sized cover (600 × 900) and with a 6000 × 4000 photo as the cover.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "lock_card.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/render.hpp"

namespace ui::bench {
namespace {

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
    ~Covers() { std::filesystem::remove_all(folder_); }

private:
    Covers() : folder_(std::filesystem::temp_directory_path() / ("tarn-ui-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder_);
    }
    std::filesystem::path folder_;
    std::vector<ImageFile> images_;
};

void BM_LayoutLockCard(benchmark::State& state) {
    const View card = lockCard(Covers::get().cover(600, 900), now);
    for (auto _ : state) {
        benchmark::DoNotOptimize(layout(card, lockCardSize, now));
    }
}
BENCHMARK(BM_LayoutLockCard)->Unit(benchmark::kMillisecond);

void BM_LayoutAndRenderLockCard(benchmark::State& state) {
    const View card = lockCard(Covers::get().cover(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))), now);
    for (auto _ : state) {
        const LayoutNode laidOut = layout(card, lockCardSize, now);
        benchmark::DoNotOptimize(render(laidOut, lockCardSize, RenderOptions{.scale = 3}));
    }
}
BENCHMARK(BM_LayoutAndRenderLockCard)
    ->ArgNames({"coverWidth", "coverHeight"})
    ->Args({600, 900})
    ->Args({6000, 4000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ui::bench

BENCHMARK_MAIN();
