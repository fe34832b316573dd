// The linking module through the script's Linking API.
#include <gmock/gmock.h>

#include "platform/runtime/linking_manager.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace tarn::testing {
namespace {

using ::testing::ElementsAre;

class Linking : public RuntimeTest {
protected:
    // The shared application is the first argument to every static LinkingManager entry point
    // below.
    uikit::UIApplication& app() { return uikit::UIApplication::sharedApplication(); }
    runtime::EventEmitter& linking() {
        return static_cast<runtime::EventEmitter&>(*bridge_->moduleForName("LinkingManager"));
    }
};

TEST_F(Linking, GetInitialURLAnswersTheLaunchOptionsURLOrNull) {
    // String(u) makes a null answer print as "null"; the next test relies on that.
    ASSERT_TRUE(start("Linking.getInitialURL().then(u => console.log(String(u)));",
                      uikit::LaunchOptions{.url = "tarn://series/42"}));
    EXPECT_THAT(consoleLines(), ElementsAre("tarn://series/42"));
}

TEST_F(Linking, GetInitialURLWithoutALaunchURLIsNull) {
    ASSERT_TRUE(start("Linking.getInitialURL().then(u => console.log(String(u)));"));
    EXPECT_THAT(consoleLines(), ElementsAre("null"));
}

TEST_F(Linking, OpenedURLsAndBrowsingWebActivitiesReachTheListeners) {
    ASSERT_TRUE(start(R"(
        globalThis.sub = Linking.addEventListener('url', e => console.log(JSON.stringify(e)));
    )"));
    // URLs opened before the listener count reaches one are dropped, as the last test shows, so
    // the test waits for it.
    ASSERT_TRUE(waitFor([&] { return linking().listenerCount() == 1; }));
    EXPECT_TRUE(runtime::LinkingManager::openURL(app(), "tarn://a", uikit::OpenURLOptions{.sourceApplication = "com.x"}));
    EXPECT_TRUE(runtime::LinkingManager::openURL(app(), "tarn://b", std::nullopt, runtime::Value("note")));
    // Of the three activities, only a browsing-web activity with a URL is acted on. The other two
    // return false and send nothing, so exactly three lines are expected.
    EXPECT_TRUE(runtime::LinkingManager::continueUserActivity(
        app(), uikit::UserActivity{uikit::UserActivity::kBrowsingWeb, "https://tarn.app/s/1"}, {}));
    // Acted on only for a browsing-web activity with a URL.
    EXPECT_FALSE(runtime::LinkingManager::continueUserActivity(app(), uikit::UserActivity{"other", "https://x"}, {}));
    EXPECT_FALSE(runtime::LinkingManager::continueUserActivity(
        app(), uikit::UserActivity{uikit::UserActivity::kBrowsingWeb, std::nullopt}, {}));
    ASSERT_TRUE(waitFor([&] { return consoleLines().size() == 3; }));
    // Waiting for idle after the third line gives any unexpected extra event time to arrive before
    // the exact check.
    ASSERT_TRUE(waitForIdle());
    // Each event carries the url plus only the extras given: sourceApplication from the options,
    // or annotation from the value.
    EXPECT_THAT(consoleLines(), ElementsAre(R"({"sourceApplication":"com.x","url":"tarn://a"})",
                                            R"({"annotation":"note","url":"tarn://b"})",
                                            R"({"url":"https://tarn.app/s/1"})"));
}

TEST_F(Linking, AURLWithoutAListenerIsNotQueued) {
    ASSERT_TRUE(start("globalThis.sub = Linking.addEventListener('url', e => console.log(e.url)); sub.remove();"));
    ASSERT_TRUE(waitFor([&] { return linking().listenerCount() == 0; }));
    runtime::LinkingManager::openURL(app(), "tarn://lost", uikit::OpenURLOptions{});
    ASSERT_TRUE(run("Linking.addEventListener('url', e => console.log(e.url));"));
    ASSERT_TRUE(waitFor([&] { return linking().listenerCount() == 1; }));
    runtime::LinkingManager::openURL(app(), "tarn://kept", uikit::OpenURLOptions{});
    ASSERT_TRUE(waitFor([&] { return !consoleLines().empty(); }));
    EXPECT_THAT(consoleLines(), ElementsAre("tarn://kept"));
    EXPECT_TRUE(runtimeLines(runtime::LogLevel::Warning).empty());
}

}  // namespace
}  // namespace tarn::testing
