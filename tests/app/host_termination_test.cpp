// Ending a running tarn-host with a termination signal, whatever its script is doing: it ends within
// two seconds with status 128 + the signal and leaves no control socket behind; a second signal ends
// it at once.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/app/host_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace tarn::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// ThreadSanitizer's run time spends about a second of its own finishing every process it runs in;
// the limit is the host's, so there it is widened by that much.
#if defined(__SANITIZE_THREAD__)
constexpr auto kLimit = 2s + 1500ms;
#else
constexpr auto kLimit = 2s;
#endif

// Each script logs "ready" once it is where the signal should find it.
struct Ending {
    const char* name;
    const char* script;
    int signal;
};

class TerminationSignals : public ::testing::TestWithParam<Ending> {
protected:
    TerminationSignals() { fs::create_directories(bundle()); }

    fs::path bundle() const { return temp_.path() / "bundle"; }
    fs::path socket() const { return temp_.path() / "home" / "host.sock"; }

    HostProcess startHost(const std::string& script) {
        std::ofstream(bundle() / "main.jsbundle") << "AppRegistry.registerComponent('Tarn', () => () => {});\n" << script;
        return HostProcess(bundle(), temp_.path() / "home", temp_.path() / "host.log");
    }

    tarn::testing::TempDir temp_;
};

TEST_P(TerminationSignals, EndTheHostWithinTwoSecondsWithItsStatusAndNoSocketLeft) {
    HostProcess host = startHost(GetParam().script);
    ASSERT_TRUE(host.waitForLog("ready")) << host.log();
    ASSERT_TRUE(fs::exists(socket()));
    const auto sent = std::chrono::steady_clock::now();
    host.signal(GetParam().signal);
    const auto status = host.waitForExit(10s);
    const auto took = std::chrono::steady_clock::now() - sent;
    ASSERT_TRUE(status.has_value()) << "still running 10 s after the signal\n" << host.log();
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 128 + GetParam().signal) << host.log();
    EXPECT_LT(took, kLimit);
    EXPECT_FALSE(fs::exists(socket()));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, TerminationSignals,
    ::testing::Values(
        Ending{"IdleTerm", "console.log('ready');", SIGTERM},
        Ending{"IdleInt", "console.log('ready');", SIGINT},
        Ending{"EndlessLoopInATimerTerm", "setTimeout(() => { console.log('ready'); for (;;) {} }, 10);",
               SIGTERM},
        Ending{"EndlessLoopInATimerInt", "setTimeout(() => { console.log('ready'); for (;;) {} }, 10);",
               SIGINT},
        Ending{"EndlessLoopWhileTheBundleLoads", "console.log('ready'); while (true) {}", SIGTERM},
        Ending{"EndlessPromiseJobs",
               "console.log('ready'); const again = () => Promise.resolve().then(again); again();", SIGTERM}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(TerminationSignals, ASecondSignalEndsTheHostAtOnce) {
    HostProcess host = startHost("setTimeout(() => { console.log('ready'); for (;;) {} }, 10);");
    ASSERT_TRUE(host.waitForLog("ready")) << host.log();
    host.signal(SIGTERM);
    // The first one has been taken once the socket is gone (pending together, SIGINT would come first).
    for (int i = 0; i < 1000 && fs::exists(socket()); ++i) std::this_thread::sleep_for(1ms);
    host.signal(SIGINT);
    const auto status = host.waitForExit(10s);
    ASSERT_TRUE(status.has_value()) << host.log();
    ASSERT_TRUE(WIFEXITED(*status));
    // The status of the second signal: the first one's time had not run out.
    EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGINT);
    EXPECT_FALSE(fs::exists(socket()));
}

}  // namespace
}  // namespace tarn::testing
