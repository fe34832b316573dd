// ScreenCaptureDetect through real scripts on the real engine: the script listens with
// NativeEventEmitter and calls start/stop; capture changes come from the main screen as they would
// from the operating system.
#include "modules/screencapture/screen_capture_detect.hpp"

#include <gmock/gmock.h>

#include <thread>

#include "platform/runtime/module_registry.hpp"
#include "platform/uikit/notification_center.hpp"
#include "platform/uikit/screen.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace tarn::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The script logs each event as "captured true|false"; "--" marks that everything sent before it
// has been delivered.
constexpr const char* kBundle = R"(
    globalThis.capture = NativeModules.ScreenCaptureDetect;
    globalThis.emitter = new NativeEventEmitter(capture);
    globalThis.listen = () => emitter.addListener('ScreenRecordingChanged',
                                                  e => console.log('captured ' + e.isCaptured));
)";

class ScreenCaptureDetect : public RuntimeTest {
protected:
    void SetUp() override {
        uikit::UIScreen::mainScreen().reset();
        uikit::UIScreen::mainScreen().setNotificationRunner(host_.mainQueueRef());
        ASSERT_TRUE(start(kBundle));
    }
    void TearDown() override {
        EXPECT_THAT(errors(), IsEmpty());
        bridge_.reset();
        uikit::UIScreen::mainScreen().setNotificationRunner(nullptr);
        uikit::UIScreen::mainScreen().reset();
    }

    // Changes the captured flag as the operating system would, then waits until the script has seen
    // whatever that sent.
    void capture(bool on) {
        uikit::UIScreen::mainScreen().setCaptured(on);
        settle();
    }
    // The main queue runs what is posted to it in order, so once a later task ran, the notification
    // has been delivered and its events queued for the script ahead of the marker.
    void settle() {
        std::atomic<bool> reached{false};
        EXPECT_TRUE(host_.mainQueue().post([&] { reached = true; }));
        ASSERT_TRUE(waitFor([&] { return reached.load(); }));
        ASSERT_TRUE(run("console.log('--')"));
    }
    std::vector<std::string> linesSince(std::size_t& seen) {
        auto lines = consoleLines();
        std::vector<std::string> fresh(lines.begin() + static_cast<std::ptrdiff_t>(seen), lines.end());
        seen = lines.size();
        return fresh;
    }
};

TEST_F(ScreenCaptureDetect, ListenerThenStartReportsTheCurrentStateAtOnceThenEachChange) {
    std::size_t seen = 0;
    ASSERT_TRUE(run("globalThis.sub = listen(); capture.start();"));
    EXPECT_THAT(linesSince(seen), ElementsAre("captured false"));

    capture(true);  // a recording starts
    EXPECT_THAT(linesSince(seen), ElementsAre("captured true", "--"));
    capture(true);  // no change, no event
    EXPECT_THAT(linesSince(seen), ElementsAre("--"));
    capture(false);
    EXPECT_THAT(linesSince(seen), ElementsAre("captured false", "--"));
}

TEST_F(ScreenCaptureDetect, StartReportsTrueWhenTheScreenIsAlreadyCaptured) {
    uikit::UIScreen::mainScreen().setCaptured(true);
    settle();
    ASSERT_TRUE(run("listen(); capture.start();"));
    EXPECT_THAT(consoleLines(), ElementsAre("--", "captured true"));
}

TEST_F(ScreenCaptureDetect, StartBeforeAnyListenerDropsTheFirstReportAndDeliversTheNextChange) {
    ASSERT_TRUE(run("capture.start();"));
    EXPECT_THAT(consoleLines(), IsEmpty());
    // Dropped quietly: not even the base's warning about an event without listeners.
    EXPECT_THAT(runtimeLines(runtime::LogLevel::Warning), IsEmpty());

    ASSERT_TRUE(run("listen();"));
    EXPECT_THAT(consoleLines(), IsEmpty());  // nothing was kept for later
    capture(true);
    EXPECT_THAT(consoleLines(), ElementsAre("captured true", "--"));
}

TEST_F(ScreenCaptureDetect, StartTwiceReportsEveryChangeTwiceUntilOneStop) {
    std::size_t seen = 0;
    ASSERT_TRUE(run("listen(); capture.start(); capture.start();"));
    EXPECT_THAT(linesSince(seen), ElementsAre("captured false", "captured false"));

    capture(true);
    EXPECT_THAT(linesSince(seen), ElementsAre("captured true", "captured true", "--"));

    ASSERT_TRUE(run("capture.stop();"));
    capture(false);
    EXPECT_THAT(linesSince(seen), ElementsAre("--"));
}

TEST_F(ScreenCaptureDetect, WithAllListenersGoneChangesSendNothingButTheRegistrationStays) {
    std::size_t seen = 0;
    ASSERT_TRUE(run("globalThis.a = listen(); globalThis.b = listen(); capture.start();"));
    EXPECT_THAT(linesSince(seen), ElementsAre("captured false", "captured false"));  // two listeners

    ASSERT_TRUE(run("a.remove(); b.remove();"));
    capture(true);
    EXPECT_THAT(linesSince(seen), ElementsAre("--"));

    ASSERT_TRUE(run("listen();"));  // no start again: the earlier registration still watches
    capture(false);
    EXPECT_THAT(linesSince(seen), ElementsAre("captured false", "--"));
}

TEST_F(ScreenCaptureDetect, StopWithoutStartOrTwiceIsHarmless) {
    ASSERT_TRUE(run("listen(); capture.stop(); capture.stop();"));
    capture(true);
    EXPECT_THAT(consoleLines(), ElementsAre("--"));
    EXPECT_THAT(runtimeLines(runtime::LogLevel::Error), IsEmpty());

    ASSERT_TRUE(run("capture.start(); capture.stop(); capture.stop();"));
    capture(false);
    EXPECT_THAT(consoleLines(), ElementsAre("--", "captured true", "--"));
}

TEST_F(ScreenCaptureDetect, AChangeMadeOnAnotherThreadReachesTheScript) {
    ASSERT_TRUE(run("listen(); capture.start();"));
    std::thread([] { uikit::UIScreen::mainScreen().setCaptured(true); }).join();
    settle();
    EXPECT_THAT(consoleLines(), ElementsAre("captured false", "captured true", "--"));
}

TEST_F(ScreenCaptureDetect, AModuleThatWasNeverStoppedIsNotCalledAfterItIsGone) {
    ASSERT_TRUE(run("listen(); capture.start();"));
    bridge_.reset();  // the runtime ends and releases the module
    uikit::UIScreen::mainScreen().setCaptured(true);
    std::atomic<bool> reached{false};
    EXPECT_TRUE(host_.mainQueue().post([&] { reached = true; }));
    ASSERT_TRUE(waitFor([&] { return reached.load(); }));  // the notification ran into no one
}

TEST(ScreenCaptureDetectClass, IsNamedForTheScriptAndMadeOnTheMainQueueAtStart) {
    for (const auto& moduleClass : runtime::registeredModuleClasses()) {
        if (moduleClass->runtimeClassName != "ScreenCaptureDetect") continue;
        EXPECT_EQ(moduleClass->moduleName(), "ScreenCaptureDetect");
        EXPECT_FALSE(moduleClass->requiresMainQueueSetup.has_value());
        EXPECT_TRUE(moduleClass->createdAtStartOnMainQueue());
        std::vector<std::string> names;
        for (const auto& signature : moduleClass->signatures) names.push_back(signature.scriptName);
        EXPECT_THAT(names, ElementsAre("start", "stop", "addListener", "removeListeners"));
        return;
    }
    FAIL() << "ScreenCaptureDetect is not registered";
}

}  // namespace
}  // namespace tarn::testing
