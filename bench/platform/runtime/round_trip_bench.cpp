// The bridge's round trip: a promise method that resolves at once (script call → method queue →
// resolve → promise settled on the JavaScript thread → the script's continuation), awaited one at a
// time and with 1,000 in flight, against the floor of a direct synchronous call from the script into
// C++ measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include "bench/support/bare_round_trip_module.hpp"
#include "bench/support/script_harness.hpp"
#include "platform/runtime/module_registry.hpp"

namespace {

// Times the bridge round trip against a direct synchronous call. BenchModule exports three
// methods: direct returns 1.0, nowMicros returns steady-clock microseconds, and report stores a
// value in the static atomic reported. The script functions in kBundle drive the calls, and
// timeBatches turns each batch into a mean per call in microsPerCall. directTimed and awaited also
// pass a median through report, which the C++ side copies into medianMicros right after the script
// that set it. main then prints every figure as calls per second and as a multiple of the direct
// floor.
class BenchModule : public runtime::BridgeModule {
public:
    static constexpr std::string_view runtimeClassName = "TRNBench";
    static std::string moduleName() { return ""; }
    static std::vector<runtime::ExportedMethod> exportedMethods() {
        static constexpr runtime::MethodRecord direct{"", "direct", true};
        static constexpr runtime::MethodRecord nowMicros{"", "nowMicros", true};
        static constexpr runtime::MethodRecord report{"", "report:(double)value", true};
        return {runtime::exportMethod(direct, &BenchModule::direct),
                runtime::exportMethod(nowMicros, &BenchModule::now),
                runtime::exportMethod(report, &BenchModule::report)};
    }
    double direct() { return 1.0; }
    // Microseconds since the steady clock's epoch. Only differences between two readings mean
    // anything.
    double now() {
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void report(double value) { reported.store(value); }
    // Shared by all instances, so each read has to follow the script run that last called report.
    static inline std::atomic<double> reported{0};
};

const runtime::RegisterModule<BenchModule> registration;
const runtime::RegisterModule<tarn::testing::BareRoundTripModule> bareRegistration;

// median sorts in place and takes index length >> 1, for example index 5000 of 10,000 times.
// inFlight starts all n calls before awaiting any, so 1,000 promises are pending at once.
constexpr const char* kBundle = R"JS(
const m = NativeModules.Bench;
const bare = NativeModules.BenchBare;
function median(values) { values.sort((a, b) => a - b); return values[values.length >> 1]; }
globalThis.direct = (n) => { let s = 0; for (let i = 0; i < n; ++i) s += m.direct(); return s; };
globalThis.directTimed = (n) => {
  const times = [];
  for (let i = 0; i < n; ++i) { const t0 = m.nowMicros(); m.direct(); times.push(m.nowMicros() - t0); }
  m.report(median(times));
};
globalThis.awaited = async (n) => {
  const times = [];
  for (let i = 0; i < n; ++i) { const t0 = m.nowMicros(); await bare.roundTrip(); times.push(m.nowMicros() - t0); }
  m.report(median(times));
};
globalThis.inFlight = (n) => {
  const calls = new Array(n);
  for (let i = 0; i < n; ++i) calls[i] = bare.roundTrip();
  return Promise.all(calls);
};
)JS";

tarn::testing::ScriptHarness& harness() {
    static tarn::testing::ScriptHarness instance("runtime", kBundle);
    return instance;
}

// Per-call figures of each benchmark, for the ratios printed at the end.
std::map<std::string, double> microsPerCall;
std::map<std::string, double> medianMicros;

void runBatches(benchmark::State& state, const std::string& name, const std::string& script, int callsPerBatch) {
    microsPerCall[name] = tarn::testing::timeBatches(state, harness(), script, callsPerBatch);
}

void BM_DirectSyncCallFloor(benchmark::State& state) {
    runBatches(state, "direct", "direct(10000)", 10000);
    // Runs after the timed batches, so the extra nowMicros calls never enter the per-call mean.
    // Each recorded interval covers one direct call plus the crossing into the second nowMicros.
    harness().run("directTimed(10000)");
    medianMicros["direct"] = BenchModule::reported.load();
    state.counters["median_us_timed"] = BenchModule::reported.load();
}

void BM_AwaitedRoundTrip(benchmark::State& state) {
    runBatches(state, "awaited", "awaited(1000)", 1000);
    // Holds the median reported by the last awaited(1000) batch that timeBatches ran.
    medianMicros["awaited"] = BenchModule::reported.load();
    state.counters["median_us"] = BenchModule::reported.load();
}

void BM_ThousandInFlight(benchmark::State& state) {
    runBatches(state, "inFlight", "inFlight(1000)", 1000);
}

BENCHMARK(BM_DirectSyncCallFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_AwaitedRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ThousandInFlight)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // All three figures are needed. Calls per second is 1e6 divided by microseconds per call, so a
    // 0.05 us floor gives 20,000,000 calls/s.
    if (microsPerCall.count("direct") && microsPerCall.count("awaited") && microsPerCall.count("inFlight")) {
        double floor = microsPerCall["direct"];
        std::printf("\nround trips against the direct synchronous call (%.3f us per call, %.0f calls/s):\n", floor,
                    1e6 / floor);
        std::printf("  awaited one at a time: %.2f us per call (median %.2f us, timed floor median %.2f us), "
                    "%.0f calls/s, %.1fx the floor\n",
                    microsPerCall["awaited"], medianMicros["awaited"], medianMicros["direct"],
                    1e6 / microsPerCall["awaited"], microsPerCall["awaited"] / floor);
        std::printf("  1,000 in flight:       %.2f us per call, %.0f calls/s, %.1fx the floor\n",
                    microsPerCall["inFlight"], 1e6 / microsPerCall["inFlight"], microsPerCall["inFlight"] / floor);
    }
    return 0;
}
