#pragma once
// A bridge on a script bundle in a temporary folder, for benchmarks that time script work: `run`
// evaluates more script and answers the wall time until the bridge is idle again. A script that does
// not become idle within two minutes ends the program, so a stall is never read as a figure.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/dispatch/thread_host.hpp"
#include "platform/runtime/bridge.hpp"
#include "tests/support/temp_dir.hpp"

namespace tarn::testing {

class ScriptHarness : public runtime::BridgeDelegate {
public:
    // `beforeStart` runs with the fresh folder before the bridge loads `bundle` from it.
    ScriptHarness(const std::string& name, const std::string& bundle,
                  const std::function<void(const std::filesystem::path&)>& beforeStart = {}) {
        folder_ = temp_.path() / name;
        std::filesystem::create_directories(folder_);
        if (beforeStart) beforeStart(folder_);
        std::ofstream(folder_ / "main.jsbundle") << bundle;
        bridge_ = std::make_unique<runtime::Bridge>(*this, uikit::LaunchOptions{}, host_);
        waitForIdle("the bundle");
    }
    ~ScriptHarness() override {
        bridge_.reset();
        host_.shutDown();
    }

    double run(const std::string& script) {
        {
            std::lock_guard lock(mutex_);
            idle_ = false;
        }
        auto start = std::chrono::steady_clock::now();
        bridge_->evaluateScript(script, "bench.js");
        waitForIdle(script);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    runtime::ScriptBundle sourceURLForBridge(runtime::Bridge&) override { return folder_ / "main.jsbundle"; }
    void bridgeDidBecomeIdle(runtime::Bridge&) override {
        std::lock_guard lock(mutex_);
        idle_ = true;
        changed_.notify_all();
    }
    void bridgeDidReportScriptError(runtime::Bridge&, const runtime::ScriptError& error) override {
        std::fprintf(stderr, "bench script error: %s\n", error.describe().c_str());
    }

private:
    void waitForIdle(const std::string& what) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::minutes(2), [&] { return idle_; })) {
            std::fprintf(stderr, "bench: %s did not become idle within two minutes\n", what.c_str());
            std::abort();
        }
    }

    dispatch::ThreadHost host_;
    TempDir temp_;
    std::filesystem::path folder_;
    std::unique_ptr<runtime::Bridge> bridge_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool idle_ = false;
};

// Times `script` (which makes `callsPerBatch` calls) once per iteration as the iteration's time, runs
// `untimed` after each batch outside the timing, sets the calls_per_s and us_per_call counters and
// answers the microseconds per call.
inline double timeBatches(benchmark::State& state, ScriptHarness& harness, const std::string& script,
                          int callsPerBatch, const std::function<void()>& untimed = {}) {
    double seconds = 0;
    for (auto _ : state) {
        const double batch = harness.run(script);
        state.SetIterationTime(batch);
        seconds += batch;
        if (untimed) {
            state.PauseTiming();
            untimed();
            state.ResumeTiming();
        }
    }
    const double calls = static_cast<double>(state.iterations()) * callsPerBatch;
    state.counters["calls_per_s"] = benchmark::Counter(calls / seconds);
    state.counters["us_per_call"] = benchmark::Counter(seconds * 1e6 / calls);
    return seconds * 1e6 / calls;
}

}  // namespace tarn::testing
