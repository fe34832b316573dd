// The headless tarn-host run: --exit-when-idle on a temporary main bundle and device home.
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <signal.h>

#include "tests/app/host_process.hpp"
#include "tests/app/host_run.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using namespace tarn::testing;

using ::testing::HasSubstr;
using ::testing::Not;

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

struct BadCommandLine {
    const char* name;
    const char* arguments;
    const char* printed;
};

class BadCommandLines : public TarnHost, public ::testing::WithParamInterface<BadCommandLine> {};

TEST_P(BadCommandLines, AreRefusedWithTheUsageStatus) {
    writeBundle("AppRegistry.registerComponent('Tarn', () => () => {});");
    HostRun run = runHost(GetParam().arguments);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_THAT(run.output, HasSubstr(GetParam().printed));
}

INSTANTIATE_TEST_SUITE_P(Arguments, BadCommandLines,
                         ::testing::Values(BadCommandLine{"UnknownFlag", "--no-such-flag", "no-such-flag"},
                                           BadCommandLine{"MainBundleNotAFolder",
                                                          "--main-bundle /nonexistent/tarn",
                                                          "/nonexistent/tarn"},
                                           BadCommandLine{"ExtraArgument", "stray", "stray"},
                                           BadCommandLine{"FlagWithoutItsValue", "--home", "--home"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(TarnHost, HelpIsNotAnError) {
    HostRun run = runCommand("'" + std::string(TARN_HOST_PROGRAM) + "' --help 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("--main-bundle"));
}

TEST(TarnHostDefaults, TheShippedBundleRunsCleanly) {
    const TempDir temp;
    HostRun run = runHostProgram("--home '" + (temp.path() / "home").string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("Tarn: root component running"));
}

// A running host whose bundle fails while it loads: the splash goes, as for a bundle that cannot be
// read, and the error is printed with its file and line.
struct LoadFailure {
    const char* name;
    const char* bundle;
    const char* printed;  // after the bundle's path
};

class BundlesThatFailToLoad : public ::testing::TestWithParam<LoadFailure> {
protected:
    BundlesThatFailToLoad() {
        std::filesystem::create_directories(bundle());
        std::filesystem::copy_file(
            std::filesystem::path(TARN_SOURCE_DIR) / "resources" / "BootSplash.storyboard",
            bundle() / "BootSplash.storyboard");
    }
    std::filesystem::path bundle() const { return temp_.path() / "bundle"; }

    // Runs the host on `script` until the log holds `printed`, then answers its screenshot.
    std::string screenshotOnceLogged(const std::string& script, const std::string& printed) {
        std::ofstream(bundle() / "main.jsbundle") << script;
        HostProcess host(bundle(), temp_.path() / "home", temp_.path() / "host.log");
        EXPECT_TRUE(host.waitForLog(printed)) << host.log();
        HostRun shot = host.send("screenshot");
        EXPECT_EQ(shot.status, 0) << shot.output;
        return shot.output;
    }

    tarn::testing::TempDir temp_;
};

TEST_P(BundlesThatFailToLoad, TakeTheSplashAwayAndPrintTheErrorWithFileAndLine) {
    const std::string screenshot =
        screenshotOnceLogged(GetParam().bundle, (bundle() / "main.jsbundle").string() + GetParam().printed);
    EXPECT_THAT(screenshot, HasSubstr("RootView"));
    EXPECT_THAT(screenshot, Not(HasSubstr("bootsplash-view")));
}

INSTANTIATE_TEST_SUITE_P(
    Bundles, BundlesThatFailToLoad,
    ::testing::Values(LoadFailure{"ThrowsBeforeRegistering",
                                  "console.log('loading');\nthrow new Error('broken bundle');\n"
                                  "AppRegistry.registerComponent('Tarn', () => () => {});\n",
                                  ":2:16: Uncaught Error: broken bundle"},
                      LoadFailure{"SyntaxError",
                                  "AppRegistry.registerComponent('Tarn', () => () => {});\nconst = 1;\n",
                                  ":2:"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(BundlesThatFailToLoad, ABundleThatLoadsKeepsTheSplashUntilItHidesIt) {
    // What the screenshot shows of a splash nobody took away.
    const std::string screenshot = screenshotOnceLogged(
        "AppRegistry.registerComponent('Tarn', () => () => console.log('ran'));\n", "ran");
    EXPECT_THAT(screenshot, HasSubstr("bootsplash-view"));
}

}  // namespace

namespace {

using namespace tarn::testing;

// A running tarn-host (without --exit-when-idle) on a temporary home, driven by `tarn-host send`.
class RunningHost : public ::testing::Test {
protected:
    RunningHost() {
        std::filesystem::create_directories(folder_ / "home");
        log_ = folder_ / "host.log";
        const std::string command = "exec '" + std::string(TARN_HOST_PROGRAM) + "' --home '" + home() + "' >'" +
                                    log_.string() + "' 2>&1";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~RunningHost() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

    std::string home() const { return (folder_ / "home").string(); }

    // Waits (at most 20 s) for the host's log to hold `text`.
    bool waitForLog(const std::string& text) {
        for (int i = 0; i < 400; ++i) {
            std::ifstream in(log_);
            std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (all.find(text) != std::string::npos) return true;
            ::usleep(50'000);
        }
        return false;
    }

    HostRun send(const std::string& arguments) {
        return runCommand("timeout 30 '" + std::string(TARN_HOST_PROGRAM) + "' send --home '" + home() + "' " + arguments +
                          " 2>&1");
    }

    TempDir temp_;
    std::filesystem::path folder_ = temp_.path();
    std::filesystem::path log_;
    pid_t pid_ = -1;
};

struct BadEvent {
    std::string name;
    std::string arguments;
    std::string error;
};

TEST_F(RunningHost, BadEventsAreAnsweredWithAnErrorAndTheHostKeepsServing) {
    ASSERT_TRUE(waitForLog("ready for links"));
    std::ofstream(folder_ / "bad.json") << "{\"aps\": ";
    std::ofstream(folder_ / "list.json") << "[1, 2]";
    const BadEvent cases[] = {
        {"malformed push", "push '" + (folder_ / "bad.json").string() + "'", "not well-formed JSON"},
        {"push not an object", "push '" + (folder_ / "list.json").string() + "'", "not a JSON object"},
        {"URL that does not parse", "open-url 'tarn://a b'", "not a URL"},
        {"relative URL", "open-url series/1", "not a URL with a scheme"},
        {"universal link not http", "continue-activity tarn://series/1", "universal link"},
        {"universal link whose host is an escaped NUL", "continue-activity 'https://%00/series/1'", "universal link"},
        {"universal link whose host is an escaped line feed", "continue-activity 'https://%0A/series/1'",
         "universal link"},
        {"brightness as a hexadecimal float", "brightness 0x1p-2", "not a finite number"},
        {"token not hex", "register-token xyz1", "hexadecimal"},
        {"token odd length", "register-token abc", "hexadecimal"},
        {"brightness not finite", "brightness inf", "not a finite number"},
        {"brightness not a number", "brightness 0.5x", "not a finite number"},
        {"capture neither on nor off", "capture maybe", "on or off"},
        {"empty error message", "register-token-error ''", "empty"},
    };
    for (const auto& bad : cases) {
        HostRun run = send(bad.arguments);
        EXPECT_EQ(run.status, 1) << bad.name << ": " << run.output;
        EXPECT_THAT(run.output, HasSubstr(bad.error)) << bad.name;
    }
    std::ofstream(folder_ / "push.json") << R"({"itbl": {"messageId": "m-1"}, "aps": {}})";
    HostRun push = send("push '" + (folder_ / "push.json").string() + "'");
    EXPECT_EQ(push.status, 0) << push.output;
    EXPECT_THAT(push.output, HasSubstr("completion: no data"));
    HostRun url = send("open-url 'tarn://series/5?x=1' --source-app com.mail");
    EXPECT_EQ(url.status, 0) << url.output;
    EXPECT_THAT(url.output, HasSubstr("application:openURL:options: answered true"));
    EXPECT_TRUE(waitForLog("Tarn: url listener got tarn://series/5 (while running)"));
    HostRun legacy = send("open-url tarn://series/6 --legacy");
    EXPECT_THAT(legacy.output, HasSubstr("application:openURL:sourceApplication:annotation: answered true"));
    HostRun link = send("continue-activity https://tarn.app/s/7");
    EXPECT_THAT(link.output, HasSubstr("application:continueUserActivity:restorationHandler: answered true"));
    EXPECT_TRUE(waitForLog("Tarn: url listener got https://tarn.app/s/7"));
    EXPECT_EQ(send("register-token 00ff10").status, 0);
    EXPECT_EQ(send("register-token-error 'no entitlement'").status, 0);
    EXPECT_EQ(send("become-active").status, 0);
    EXPECT_THAT(send("capture on").output, HasSubstr("captured: yes"));
    EXPECT_THAT(send("brightness 0.25").output, HasSubstr("brightness: 0.25"));
    EXPECT_THAT(send("brightness 1e-310").output, HasSubstr("brightness: 1e-310"));
    // Nothing of the refused events reached a service; the good ones did, once each.
    EXPECT_TRUE(waitForLog("service=messaging op=registerToken"));
    std::ifstream in(log_);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(all, ::testing::Not(HasSubstr("series/1")));
    EXPECT_EQ(all.find("op=exportDeliveryMetrics"), all.rfind("op=exportDeliveryMetrics")) << all;
}

// A push file of exactly `size` bytes: a marketing message whose id is `fill` repeated (as written
// in JSON), padded with blanks.
constexpr std::size_t kPushFileFrameBytes = sizeof(R"({"itbl":{"messageId":""}})") - 1;

std::string pushFileOf(std::size_t size, const std::string& fill) {
    std::string id;
    while (kPushFileFrameBytes + id.size() + fill.size() <= size) id += fill;
    return R"({"itbl":{"messageId":")" + id + R"("}})" + std::string(size - kPushFileFrameBytes - id.size(), ' ');
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

struct PushFile {
    std::string name;
    std::string bytes;
    int status;
    std::string answer;          // part of what send prints
    std::string messageIdInLog;  // what the host logs as the message id; empty: nothing is delivered
};

TEST_F(RunningHost, PushFilesAreSentAsTheyAreOrRefusedBySend) {
    ASSERT_TRUE(waitForLog("ready for links"));
    const std::size_t limit = 10 * 1024;
    const std::size_t room = limit - kPushFileFrameBytes;
    const PushFile cases[] = {
        // The log writes the id bare, or quoted with each quote escaped.
        {"slashes up to the limit", pushFileOf(limit, "/"), 0, "delivered", std::string(room, '/')},
        {"quotes up to the limit", pushFileOf(limit, R"(\")"), 0, "delivered",
         "\"" + repeated(R"(\")", room / 2) + "\""},
        // Six bytes each on the wire: the largest message a push file can make still reaches the host,
        // which answers for the payload itself.
        {"control characters up to the limit", std::string(limit, '\x01'), 1,
         "push: the payload is not well-formed JSON", ""},
        {"one byte over the limit", pushFileOf(limit + 1, "a"), 1, "is larger than a push file may be (10240 bytes)",
         ""},
        {"40 KB of slashes", pushFileOf(40 * 1024, "/"), 1, "is larger than a push file may be", ""},
        {"not UTF-8", "{\"itbl\":{\"messageId\":\"caf\xe9\"}}", 1, "is not valid UTF-8", ""},
    };
    int delivered = 0;
    for (const auto& push : cases) {
        const auto file = folder_ / "push.json";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << push.bytes;
        HostRun run = send("push '" + file.string() + "'");
        EXPECT_EQ(run.status, push.status) << push.name << ": " << run.output;
        EXPECT_THAT(run.output, HasSubstr(push.answer)) << push.name;
        EXPECT_THAT(run.output, ::testing::Not(HasSubstr("request larger than"))) << push.name;
        if (push.status != 0 && push.answer.rfind("push:", 0) != 0) {
            EXPECT_THAT(run.output, HasSubstr(file.string())) << push.name << ": the error names the file";
        }
        if (!push.messageIdInLog.empty()) {
            ++delivered;
            EXPECT_TRUE(waitForLog("messageId=" + push.messageIdInLog + "\n")) << push.name;
        }
    }
    std::ifstream in(log_);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t pushes = 0;
    for (auto at = all.find("op=didReceiveRemoteNotification"); at != std::string::npos;
         at = all.find("op=didReceiveRemoteNotification", at + 1)) {
        ++pushes;
    }
    EXPECT_EQ(pushes, static_cast<std::size_t>(delivered)) << "the refused files reached nothing";
}

TEST_F(RunningHost, TheShippedBundleLogsURLsWithoutUserInfoQueryOrFragment) {
    ASSERT_TRUE(waitForLog("ready for links"));
    struct Logged {
        const char* sent;
        const char* logged;
    };
    const Logged cases[] = {
        {"open-url 'tarn://series/8?token=s3cret#top'",
         "Tarn: url listener got tarn://series/8 (while running)"},
        {"continue-activity 'https://reader:s3cret@tarn.app/s/9?token=s3cret'",
         "Tarn: url listener got https://tarn.app/s/9 (while running)"},
        {"open-url 'tarn://series/10#s3cret' --legacy",
         "Tarn: url listener got tarn://series/10 (while running)"},
    };
    for (const auto& link : cases) {
        EXPECT_EQ(send(link.sent).status, 0) << link.sent;
        EXPECT_TRUE(waitForLog(link.logged)) << link.sent;
    }
    std::ifstream in(log_);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(all, Not(HasSubstr("s3cret")));
}

TEST_F(RunningHost, ACommandLineWithoutAKnownEventIsAUsageError) {
    ASSERT_TRUE(waitForLog("ready for links"));
    EXPECT_EQ(send("").status, 2);
    EXPECT_EQ(send("no-such-event").status, 2);
    EXPECT_EQ(send("capture").status, 2);
}

TEST(TarnHostSend, WithoutARunningHostItFails) {
    tarn::testing::TempDir home;
    HostRun run = runCommand("timeout 30 '" + std::string(TARN_HOST_PROGRAM) + "' send --home '" + home.path().string() +
                             "' become-active 2>&1");
    EXPECT_EQ(run.status, 1) << run.output;
}

}  // namespace
