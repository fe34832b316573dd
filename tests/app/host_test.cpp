// The headless tarn-host run: --exit-when-idle on a temporary main bundle and device home.
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using ::testing::HasSubstr;

struct HostRun {
    int status = -1;
    std::string output;  // standard output and standard error
};

// Runs a shell command and collects its status and output.
HostRun runCommand(const std::string& command) {
    HostRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
    int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// Runs tarn-host with `arguments` and --exit-when-idle, for at most 30 seconds (coreutils' timeout).
HostRun runHostProgram(const std::string& arguments) {
    return runCommand("timeout 30 '" + std::string(TARN_HOST_PROGRAM) + "' " + arguments + " --exit-when-idle 2>&1");
}

class TarnHost : public ::testing::Test {
protected:
    TarnHost() {
        folder_ = std::filesystem::temp_directory_path() / ("tarn-host-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "bundle");
    }
    ~TarnHost() override { std::filesystem::remove_all(folder_); }

    void writeBundle(const std::string& script) { std::ofstream(folder_ / "bundle" / "main.jsbundle") << script; }

    HostRun runHost(const std::string& extra = "") {
        return runHostProgram("--main-bundle '" + (folder_ / "bundle").string() + "' --home '" +
                              (folder_ / "home").string() + "' " + extra);
    }

    std::filesystem::path folder_;
};

TEST_F(TarnHost, ExitsWithZeroOnceTheScriptHasNothingPending) {
    writeBundle(R"(
        AppRegistry.registerComponent('Tarn', () => () => console.log('root component ran'));
        setTimeout(() => Linking.getInitialURL().then(u => console.log('initial URL ' + u)), 20);
    )");
    HostRun run = runHost();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("root component ran"));
    EXPECT_THAT(run.output, HasSubstr("initial URL null"));
    // The device home was made, with mode 0700.
    auto perms = std::filesystem::status(folder_ / "home").permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

struct Failing {
    const char* name;
    const char* bundle;
    const char* printed;  // after the bundle's path
};

class FailingBundles : public TarnHost, public ::testing::WithParamInterface<Failing> {};

TEST_P(FailingBundles, ExitNonZeroAndPrintTheErrorWithFileAndLine) {
    writeBundle(GetParam().bundle);
    HostRun run = runHost();
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_THAT(run.output, HasSubstr((folder_ / "bundle" / "main.jsbundle").string() + GetParam().printed));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FailingBundles,
    ::testing::Values(
        Failing{"uncaught", "AppRegistry.registerComponent('Tarn', () => () => {});\n\nundefinedFunction();\n",
                ":3:18: Uncaught ReferenceError: Can't find variable: undefinedFunction"},
        Failing{"unhandledRejection",
                "AppRegistry.registerComponent('Tarn', () => () => {});\nsetTimeout(() => {\n  Promise.reject(new "
                "Error('nobody caught this'));\n}, 5);\n",
                ":3:"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(TarnHost, ARejectionPrintsWhatWasRejected) {
    writeBundle("AppRegistry.registerComponent('Tarn', () => () => {});\nPromise.reject(new Error('nobody caught this'));\n");
    HostRun run = runHost();
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.output, HasSubstr("main.jsbundle:2:"));
    EXPECT_THAT(run.output, HasSubstr("Unhandled promise rejection: Error: nobody caught this"));
}

TEST_F(TarnHost, WithoutExitWhenIdleItStaysUpAndLogsErrorsUntilTerminated) {
    writeBundle("AppRegistry.registerComponent('Tarn', () => () => {});\nconsole.log('up');\nnull.f();\n");
    // The host stays up after the error; once it has printed it, SIGTERM ends its main loop with
    // 128 + 15. (The wait for the line is bounded: 30 seconds.)
    std::string out = (folder_ / "host.out").string();
    HostRun run = runCommand("'" + std::string(TARN_HOST_PROGRAM) + "' --main-bundle '" + (folder_ / "bundle").string() +
                             "' --home '" + (folder_ / "home").string() + "' >'" + out + "' 2>&1 & pid=$!; " +
                             "for i in $(seq 300); do grep -q 'main.jsbundle:3:' '" + out +
                             "' && break; sleep 0.1; done; kill -TERM $pid; wait $pid; s=$?; cat '" + out +
                             "'; exit $s");
    EXPECT_EQ(run.status, 143) << run.output;
    EXPECT_THAT(run.output, HasSubstr("up"));
    EXPECT_THAT(run.output, HasSubstr("main.jsbundle:3:"));
}

TEST_F(TarnHost, AMissingBundleIsAnError) {
    HostRun run = runHost();
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.output, HasSubstr("cannot read the script bundle"));
}

TEST_F(TarnHost, ABadFlagIsRefused) {
    writeBundle("AppRegistry.registerComponent('Tarn', () => () => {});");
    HostRun run = runHost("--no-such-flag");
    EXPECT_NE(run.status, 0);
    EXPECT_THAT(run.output, HasSubstr("no-such-flag"));
}

TEST(TarnHostDefaults, TheShippedBundleRunsCleanly) {
    auto home = std::filesystem::temp_directory_path() / ("tarn-host-default-" + std::to_string(::getpid()));
    HostRun run = runHostProgram("--home '" + home.string() + "'");
    std::filesystem::remove_all(home);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("Tarn: root component running"));
}

}  // namespace
