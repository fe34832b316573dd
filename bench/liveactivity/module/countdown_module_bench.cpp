// CountdownTimerWidgetModule from a script: startActivity and updateActivity round trips (the store's
// commit included) and listAllActivities with 10, 100 and 1,000 running activities, each against the
// runtime's bare round trip (a promise method that resolves at once) measured in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "bench/support/bare_round_trip_module.hpp"
#include "bench/support/script_harness.hpp"
#include "liveactivity/module/activity_operations.hpp"
#include "liveactivity/module/countdown_timer_widget_registration.hpp"
#include "platform/activitykit/activity_store.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/runtime/module_registry.hpp"

namespace {

// Benchmarks CountdownTimerWidgetModule calls made from a script and compares each with the bare
// round trip measured in the same run. One static ScriptHarness runs every script, so running
// activities carry over from one benchmark to the next. For that reason each benchmark first sets
// the count it needs through runActivities. Every benchmark stores its microseconds per call in
// microsPerCall. main prints ratios only when the bare figure exists.
const runtime::RegisterModule<tarn::testing::BareRoundTripModule> registration;

constexpr const char* kBundle = R"JS(
const M = NativeModules.CountdownTimerWidgetModule;
const B = NativeModules.BenchBare;
const doc = (i) => JSON.stringify({type: 'countdown',
  series: {title: 'The Glass Tide', cover: 'glass-tide.jpg', nextReleaseTs: Date.now() + 86400000 + i,
           episodeId: 12, seriesId: 's-123'},
  translation: {chapter_id: 'Chapter 12', next_chapter_in: 'Next chapter in', unlocked: 'Unlocked',
                unlocks_in: 'Unlocks in', next_chapter: 'Next chapter', read: 'Read'}});
globalThis.bare = async (n) => { for (let i = 0; i < n; ++i) await B.roundTrip(); };
globalThis.starts = async (n) => { for (let i = 0; i < n; ++i) await M.startActivity(doc(i)); };
globalThis.stopAll = async () => { for (const a of await M.listAllActivities()) await M.stopActivity(a.id); };
globalThis.updates = async (n) => {
  const id = (await M.listAllActivities())[0].id;
  for (let i = 0; i < n; ++i) await M.updateActivity(id, doc(i), 'no');
};
globalThis.lists = async (n) => { for (let i = 0; i < n; ++i) await M.listAllActivities(); };
)JS";

tarn::testing::ScriptHarness& harness() {
    // Built once, on the first call. The setup points the device home at the harness folder and
    // raises the activity limit to 100000, well above the 1,000 running activities the largest
    // listing case needs.
    static tarn::testing::ScriptHarness instance("countdown", kBundle, [](const std::filesystem::path& folder) {
        foundation::setDeviceHome(folder);
        activitykit::setMaximumOngoingActivities(100000);
        tarn::registerCountdownTimerWidgetModule();
    });
    return instance;
}

// Makes exactly `count` activities run.
void runActivities(std::size_t count) {
    // stopAll lists the running activities and stops each one, so the count starts from zero
    // before starts(count) runs.
    harness().run("stopAll()");
    harness().run("starts(" + std::to_string(count) + ")");
    // A mismatch is only printed to stderr and the benchmark still runs, so check stderr when a
    // listing figure looks off.
    const auto running = tarn::CountdownActivity::activities().size();
    if (running != count) std::fprintf(stderr, "expected %zu activities, have %zu\n", count, running);
}

// Keyed "bare", "start", "update" and "list<count>". When a run filters out a benchmark, its key
// is simply missing, and main checks for that.
std::map<std::string, double> microsPerCall;

void BM_BareRoundTrip(benchmark::State& state) {
    microsPerCall["bare"] = tarn::testing::timeBatches(state, harness(), "bare(1000)", 1000);
}

// 100 starts per batch; the activities are stopped again outside the timing.
void BM_StartActivity(benchmark::State& state) {
    runActivities(0);
    // The lambda stops the 100 activities each batch started. Without it, every batch would add
    // 100 activities to the store.
    microsPerCall["start"] =
        tarn::testing::timeBatches(state, harness(), "starts(100)", 100, [] { harness().run("stopAll()"); });
}

void BM_UpdateActivity(benchmark::State& state) {
    // updates() takes the first id that listAllActivities returns, so exactly one running activity
    // is enough.
    runActivities(1);
    microsPerCall["update"] = tarn::testing::timeBatches(state, harness(), "updates(100)", 100);
}

void BM_ListAllActivities(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    runActivities(count);
    // With 1,000 activities a batch makes only 10 list calls instead of 100. timeBatches is given
    // the same count, so the stored figure stays per call. For example, count 1000 gives the
    // script "lists(10)" stored under "list1000".
    const int calls = count >= 1000 ? 10 : 100;
    microsPerCall["list" + std::to_string(count)] =
        tarn::testing::timeBatches(state, harness(), "lists(" + std::to_string(calls) + ")", calls);
}

BENCHMARK(BM_BareRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_StartActivity)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_UpdateActivity)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ListAllActivities)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!microsPerCall.count("bare")) return 0;
    const double bare = microsPerCall["bare"];
    std::printf("\nagainst the bare round trip (%.2f us per call):\n", bare);
    for (const auto& [name, micros] : microsPerCall) {
        if (name != "bare") std::printf("  %-8s %10.1f us per call, %8.1fx the bare round trip\n", name.c_str(), micros, micros / bare);
    }
    if (microsPerCall.count("list10") && microsPerCall.count("list100") && microsPerCall.count("list1000")) {
        // Ratios of measured per-call times. The n log n predictions work out to
        // 100·ln100/(10·ln10) = 20 and 1000·ln1000/(100·ln100) = 15.
        std::printf("  listing growth: 10 -> 100: %.1fx, 100 -> 1000: %.1fx (n log n would give %.1fx and %.1fx)\n",
                    microsPerCall["list100"] / microsPerCall["list10"], microsPerCall["list1000"] / microsPerCall["list100"],
                    (100 * std::log(100.0)) / (10 * std::log(10.0)), (1000 * std::log(1000.0)) / (100 * std::log(100.0)));
    }
    return 0;
}
