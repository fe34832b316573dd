#pragma once
// Runs real scripts on a real bridge: a thread host, a bundle file in a temporary folder, the log
// captured, and the main queue driven (always with a time limit) until the script is idle.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device/device_context.hpp"
#include "platform/dispatch/thread_host.hpp"
#include "platform/runtime/bridge.hpp"
#include "platform/runtime/log.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

namespace tarn::testing {

class RuntimeTest : public ::testing::Test {
protected:
    ~RuntimeTest() override {
        bridge_.reset();
        host_.shutDown();
    }

    // Starts a bridge on `bundle` and waits until it is idle; answers false on time-out.
    bool start(const std::string& bundle, uikit::LaunchOptions options = {}) {
        bundlePath_ = folder_ / "main.jsbundle";
        std::ofstream(bundlePath_) << bundle;
        idle_ = false;
        bridge_ = std::make_unique<runtime::Bridge>(delegate_, std::move(options), host_);
        return waitForIdle();
    }

    // Runs more script in the running bridge and waits until it is idle again.
    bool run(const std::string& script) {
        idle_ = false;
        bridge_->evaluateScript(script, (folder_ / "test.js").string());
        return waitForIdle();
    }

    // The limits are generous: a loaded two-core machine under the sanitizers is many times slower.
    bool waitForIdle(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!idle_.load()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            host_.mainQueue().runFor(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Drives the main queue until `done` holds (at most a minute).
    template <typename Done>
    bool waitFor(Done done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            host_.mainQueue().runFor(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::vector<std::string> consoleLines() { return log_.messages(logging::Channel::Console); }
    std::vector<std::string> runtimeLines(runtime::LogLevel level) {
        std::vector<std::string> out;
        for (auto& entry : log_.entries()) {
            if (entry.channel == logging::Channel::Runtime && entry.level == level)
                out.push_back(std::move(entry.message));
        }
        return out;
    }
    std::vector<runtime::ScriptError> errors() {
        std::lock_guard lock(logMutex_);
        return errors_;
    }

    // The bridge's delegate is an object of its own, not the fixture: the script's thread calls it
    // until the bridge has ended, and by then the fixture's destructor has begun.
    class Delegate final : public runtime::BridgeDelegate {
    public:
        explicit Delegate(RuntimeTest& test) : test_(test) {}
        runtime::ScriptBundle sourceURLForBridge(runtime::Bridge&) override { return test_.bundlePath_; }
        void bridgeDidBecomeIdle(runtime::Bridge&) override {
            test_.idle_ = true;
            test_.host_.mainQueue().quit();
        }
        void bridgeDidReportScriptError(runtime::Bridge&, const runtime::ScriptError& error) override {
            std::lock_guard lock(test_.logMutex_);
            test_.errors_.push_back(error);
        }

    private:
        RuntimeTest& test_;
    };

    // A fresh device for each test; it outlives the threads made on it.
    device::ScopedDeviceContext device_;
    dispatch::ThreadHost host_;
    Delegate delegate_{*this};
    std::unique_ptr<runtime::Bridge> bridge_;
    TempDir temp_;
    std::filesystem::path folder_ = temp_.path();
    std::filesystem::path bundlePath_;

private:
    std::mutex logMutex_;
    std::vector<runtime::ScriptError> errors_;
    std::atomic<bool> idle_{false};
    tarn::testing::LogCapture log_;
};

}  // namespace tarn::testing
