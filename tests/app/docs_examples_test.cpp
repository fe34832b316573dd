// The examples under docs/examples/ are what a user copies: each is run or read here as the docs
// say, so a change that makes one wrong fails a test.
#include <gmock/gmock.h>

#include <filesystem>
#include <string>

#include "platform/foundation/files/device_profile.hpp"
#include "tests/app/host_process.hpp"
#include "tests/app/host_run.hpp"

namespace {

using namespace tarn::testing;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

// The examples are read from the source tree itself, not from a copy.
const fs::path kExamples = fs::path(TARN_SOURCE_DIR) / "docs" / "examples";

using DocsExamples = TarnHost;

TEST_F(DocsExamples, TheScriptBundleRunsHeadlessAndUsesEveryMethodOfTheCountdownModule) {
    // Runs the host on the example bundle with a fresh home folder.
    const HostRun run = runHostProgram("--main-bundle '" + (kExamples / "bundle").string() + "' --home '" +
                                       (folder_ / "home").string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    // The first line must come first; "(.*\n)*" allows any lines before the second, and from there
    // on every line must follow the one before it directly.
    EXPECT_THAT(run.output, ContainsRegex("example: root component running in root view 1\n"
                                          "(.*\n)*example: startActivity 200\n"
                                          "example: startActivity without a title 500 Parameter title can't be empty\n"
                                          "example: updateActivity 200\n"
                                          "example: listAllActivities 1 Chapter 12 of 40\n"
                                          "example: stopActivity 200\n"
                                          "example: stopActivity again 404\n"
                                          "example: downloadImage of a file URL 500\n"
                                          "example: getScreenBrightness 0.5\n"));
    // Checked on its own because this line may appear anywhere in the output.
    EXPECT_THAT(run.output, HasSubstr("example: captured false"));
}

TEST_F(DocsExamples, TheUpdateFolderRunsInsteadOfTheMainBundleAndOnlyWhileItsHashHolds) {
    writeBundle("AppRegistry.registerComponent('Tarn', () => () => {}); console.log('the main bundle ran');");
    const fs::path update = folder_ / "home" / "updates" / "v2";
    fs::create_directories(update.parent_path());
    // The folder is named v2, but the manifest's label is v2-example, and that label is what the
    // log reports.
    fs::copy(kExamples / "update", update, fs::copy_options::recursive);

    HostRun run = runHost();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("service=updates op=bundleURL source=update label=v2-example"));
    EXPECT_THAT(run.output, HasSubstr("example update: running the installed update"));

    // Appending one newline changes the bytes, so their sha256 no longer matches the manifest; the
    // next run rejects the update and runs the main bundle.
    std::ofstream(update / "main.jsbundle", std::ios::app) << "\n";
    run = runHost();
    EXPECT_THAT(run.output, HasSubstr("service=updates op=rejectUpdate folder=v2"));
    EXPECT_THAT(run.output, HasSubstr("the main bundle ran"));
}

TEST(DocsExamplesDeviceProfile, ReadsAsItsTableSays) {
    const auto profile = foundation::readDeviceProfile(kExamples / "device.json");
    ASSERT_TRUE(profile) << profile.error().message;
    EXPECT_EQ(profile.value().systemVersion, "17.4");
    EXPECT_FALSE(profile.value().isiOSAppOnMac);
    EXPECT_DOUBLE_EQ(profile.value().brightness, 0.8);
    EXPECT_FALSE(profile.value().isCaptured);
    EXPECT_TRUE(profile.value().liveActivitiesEnabled);
}

class DocsExamplesDocument : public TarnHost, public ::testing::WithParamInterface<const char*> {};

TEST_P(DocsExamplesDocument, DrawsEveryPresentation) {
    fs::create_directories(folder_ / "home");
    const fs::path pictures = folder_ / "pictures";
    // Each document is drawn by the widget program under a 60 s timeout, with stderr merged into
    // the output.
    const HostRun run = runCommand("timeout 60 '" + std::string(TARN_WIDGET_PROGRAM) + "' --home '" +
                                   (folder_ / "home").string() + "' --document '" +
                                   (kExamples / (std::string(GetParam()) + ".json")).string() + "' --out '" +
                                   pictures.string() + "' 2>&1");
    ASSERT_EQ(run.status, 0) << run.output;
    // Exit status 0 alone would not reveal a decode failure, so the output is searched for one.
    EXPECT_THAT(run.output, Not(HasSubstr("Failed to decode")));
    for (const char* presentation : {"lock-screen", "expanded", "compact-leading", "compact-trailing"}) {
        EXPECT_TRUE(fs::is_regular_file(pictures / (std::string(GetParam()) + "-" + presentation + ".png")))
            << presentation;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, DocsExamplesDocument, ::testing::Values("countdown-activity", "rewards-activity"));

TEST(DocsExamplesPush, BothPushFilesAreDeliveredAndOnlyTheOneWithItblReachesTheMessagingClient) {
    HostProcess host("docs-push");
    ASSERT_TRUE(host.waitForLog("ready for links")) << host.log();

    HostRun sent = host.send("push '" + (kExamples / "push-itbl.json").string() + "'");
    EXPECT_EQ(sent.status, 0) << sent.output;
    sent = host.send("push '" + (kExamples / "push-plain.json").string() + "'");
    EXPECT_EQ(sent.status, 0) << sent.output;

    // The test waits for a metrics line with keys=2 before reading the log, so both pushes have
    // been handled by then.
    ASSERT_TRUE(host.waitForLog("op=exportDeliveryMetrics keys=2 messageId=g-2")) << host.log();
    EXPECT_THAT(host.log(), HasSubstr("service=messaging op=didReceiveRemoteNotification itbl=yes keys=3 "
                                      "messageId=example-1"));
    const std::string log = host.log();
    const std::string messaging = "service=messaging op=didReceiveRemoteNotification";
    // find and rfind agree only when the messaging line appears once, and the check before this
    // one already found it.
    EXPECT_EQ(log.find(messaging), log.rfind(messaging)) << "the push without itbl reached the messaging client";
    // 128 plus the signal number is the exit status a shell reports for a process that a signal
    // ended.
    EXPECT_EQ(host.terminate(), 128 + SIGTERM) << host.log();
}

}  // namespace
