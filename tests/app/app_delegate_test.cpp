// The application delegate in the process: the launch order read from the services' log, the routing
// of URLs, universal links, tokens and pushes, the root view with its splash, and the update client's
// choice of script bundle, with the real runtime running real scripts.
#include "app/app_delegate.hpp"

#include <gmock/gmock.h>

#include <fstream>
#include <mutex>

#include "platform/device/device_context.hpp"
#include "platform/dispatch/thread_host.hpp"
#include "platform/foundation/files/bundle.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/runtime/linking_manager.hpp"
#include "platform/runtime/log.hpp"
#include "platform/runtime/root_view.hpp"
#include "platform/services/build_config.hpp"
#include "platform/services/deep_link_client.hpp"
#include "platform/services/digest.hpp"
#include "platform/services/reset_for_testing.hpp"
#include "platform/services/service_log.hpp"
#include "platform/services/splash_screen.hpp"
#include "platform/uikit/screen.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

namespace tarn {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace fs = std::filesystem;

// The script each fixture writes before a test may replace it: it registers the module name the
// delegate expects ("Tarn", checked in LaunchOrder) and only logs its root tag, so nothing stays
// pending and launch's run of the main queue can end.
constexpr const char* kWaitingBundle = R"(
    AppRegistry.registerComponent('Tarn', () => (props, { rootTag }) => console.log('root ' + rootTag));
)";

// Every call of interest in the order it happened: service-log lines and what the linking module
// handed to the script.
class CallRecord {
public:
  // Each URL the linking module hands the script goes into the same list as the service lines, so
  // a test can check the order between the linking module and the deep-link client.
  CallRecord() {
      runtime::LinkingManager::setURLTapForTesting(
          [this](const runtime::ValueMap& body) { add("linking url=" + body.at("url").asString()); });
  }
  // The tap's lambda captures this, so it is cleared with an empty function before the record goes
  // and a later call cannot reach a destroyed object.
  ~CallRecord() { runtime::LinkingManager::setURLTapForTesting({}); }
  // Returns a copy taken under the lock, since add may run on the script's thread while the test
  // reads.
  std::vector<std::string> calls() const {
      std::lock_guard lock(mutex_);
      return calls_;
    }
    // The calls whose text starts with one of the prefixes, in order.
    std::vector<std::string> callsOf(std::initializer_list<std::string_view> prefixes) const {
        std::vector<std::string> matching;
        // Matching works on the snapshot from calls(), so the lock is not held while the prefixes
        // are compared.
        for (auto& call : calls()) {
            for (auto prefix : prefixes) {
                if (call.starts_with(prefix)) {
                    matching.push_back(call);
                    // Stops at the first matching prefix, so a call that matches two prefixes (say
                    // "service=cloud" and "service=cloud op=configure") is added only once.
                    break;
                }
            }
        }
        return matching;
    }
    // Used by Routing::SetUp to drop the launch's lines, so each routing test sees only its own
    // calls.
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    void add(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    // Mutable so that the const calls() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    // Declared after the mutex and the list, so it is destroyed before them and no service line
    // can arrive once they are gone; it keeps only the Service channel.
    logging::ScopedSink serviceLines_{[this](const logging::Record& record) {
        if (record.channel == logging::Channel::Service)
            add(std::string(record.line));
    }};
};

class AppDelegateTest : public ::testing::Test {
protected:
    AppDelegateTest() {
        // Each test gets its own bundle and home folders under a fresh temporary directory.
        fs::create_directories(bundle());
        fs::create_directories(home());
        // The production and debug cloud configurations and the splash storyboard; LaunchOrder
        // expects one plist or the other depending on ENVIRONMENT, and one test removes the debug
        // file.
        for (const char* file : {"GoogleService-Info.plist", "GoogleService-Info-debug.plist", "BootSplash.storyboard"}) {
            fs::copy_file(fs::path(TARN_SOURCE_DIR) / "resources" / file, bundle() / file);
        }
        foundation::Bundle::main().setResourcePath(bundle());
        foundation::setDeviceHome(home());
        services::resetAllForTesting();
        uikit::UIScreen::mainScreen().reset();
        // Set here and cleared in the destructor, so the setting does not carry over past this
        // fixture.
        AppDelegate::setExitWhenIdle(true);
        writeBundle(kWaitingBundle);
    }
    ~AppDelegateTest() override {
        // The runtime ends before the delegate goes: the script's thread calls the delegate until then.
        delegate_->applicationWillTerminate(app());
        delegate_.reset();
        host_.shutDown();
        // Services are reset again on the way out, after the host has stopped, so the next test
        // starts without this one's service state.
        services::resetAllForTesting();
        AppDelegate::setExitWhenIdle(false);
    }

    fs::path bundle() const { return temp_.path() / "bundle"; }
    fs::path home() const { return temp_.path() / "home"; }
    // The temporary stream is flushed and closed at the end of the statement, before any launch
    // reads the file.
    void writeBundle(const std::string& script) { std::ofstream(bundle() / "main.jsbundle") << script; }

    // Launches and runs the main queue until the script has nothing pending (at most 10 s).
    bool launch(const uikit::LaunchOptions& options = {}) {
        // EXPECT rather than ASSERT because an ASSERT cannot be used in a function that returns
        // bool.
        EXPECT_TRUE(delegate_->didFinishLaunchingWithOptions(app(), options));
        // Tests assert this result, so a script still pending after 10 s fails the test.
        return host_.mainQueue().runFor(std::chrono::seconds(10));
    }
    uikit::UIApplication& app() { return uikit::UIApplication::sharedApplication(); }

    // Members are destroyed in reverse order: the delegate first, then the host, the device
    // context and the record, and the temporary directory last, after everything that might still
    // use its files.
    tarn::testing::TempDir temp_;
    CallRecord record_;
    device::ScopedDeviceContext device_;
    dispatch::ThreadHost host_;
    // Held by pointer so a test can swap in a subclass before it launches.
    std::unique_ptr<AppDelegate> delegate_ = std::make_unique<AppDelegate>();
};

struct EnvironmentCase {
    const char* name;
    // nullopt leaves ENVIRONMENT unset; configuration is the plist the launch is expected to read.
    std::optional<std::string> environment;
    const char* configuration;
};

class LaunchOrder : public AppDelegateTest, public ::testing::WithParamInterface<EnvironmentCase> {};

TEST_P(LaunchOrder, ConfiguresTheServicesInOrderBeforeTheRuntimeStarts) {
    // The override lasts for this test only; a nullopt value leaves the key unset.
    services::ScopedBuildConfigOverride environment("ENVIRONMENT", GetParam().environment);
    ASSERT_TRUE(launch());
    const std::string file = GetParam().configuration;
    // The project each plist names: the production file says "tarn-placeholder" and the debug file
    // "tarn-placeholder-debug".
    const std::string project = file == "GoogleService-Info.plist" ? "tarn-placeholder" : "tarn-placeholder-debug";
    const std::vector<std::string> lines = record_.callsOf({"service="});
    // ASSERT_GE keeps the indexing below in range; lines past the seventh are not checked.
    ASSERT_GE(lines.size(), 7u);
    // Only the start is compared, because the rest of the line depends on the value each case
    // sets.
    EXPECT_THAT(lines[0], StartsWith("service=buildconfig op=valueForKey key=ENVIRONMENT"));
    EXPECT_EQ(lines[1], "service=cloud op=readOptions file=" + file + " project=" + project);
    EXPECT_EQ(lines[2], "service=cloud op=configure file=" + file + " project=" + project);
    EXPECT_EQ(lines[3], "service=cloud op=setPersistenceEnabled enabled=yes");
    // With no launch options the list is written as an empty quoted string.
    EXPECT_EQ(lines[4], "service=deeplink op=initSession referrable=yes launchOptions=\"\"");
    EXPECT_EQ(lines[5], "service=updates op=bundleURL source=main-bundle file=" + (bundle() / "main.jsbundle").string());
    EXPECT_EQ(lines[6], "service=splash op=initWithStoryboard name=BootSplash view=bootsplash-view images=1");
    EXPECT_EQ(delegate_->moduleName(), "Tarn");
    EXPECT_TRUE(delegate_->initialProps().empty());
    EXPECT_FALSE(delegate_->newArchEnabled() || delegate_->bridgelessEnabled() || delegate_->fabricEnabled() ||
                 delegate_->turboModuleEnabled());
}

// Only the exact lowercase "production" picks the production plist; a capital letter, a trailing
// blank or no value at all falls back to the debug file. The last lambda names each case, for
// example LaunchOrder/…/Unset.
INSTANTIATE_TEST_SUITE_P(
    Environments, LaunchOrder,
    ::testing::Values(EnvironmentCase{"Unset", std::nullopt, "GoogleService-Info-debug.plist"},
                      EnvironmentCase{"Production", "production", "GoogleService-Info.plist"},
                      EnvironmentCase{"CapitalisedIsNotProduction", "Production", "GoogleService-Info-debug.plist"},
                      EnvironmentCase{"TrailingBlankIsNotProduction", "production ", "GoogleService-Info-debug.plist"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(AppDelegateTest, LaunchOptionsReachTheDeepLinkSessionAndTheScript) {
    writeBundle(R"(
        AppRegistry.registerComponent('Tarn', () => () => {});
        Linking.getInitialURL().then(u => console.log('initial ' + u));
    )");
    // The URL and the source application arrive as launch options; the deep-link log lists only
    // the names of the keys present, not their values.
    ASSERT_TRUE(launch({"tarn://series/7", "com.apple.mobilesafari"}));
    EXPECT_THAT(record_.callsOf({"service=deeplink"}),
                ElementsAre("service=deeplink op=initSession referrable=yes "
                            "launchOptions=UIApplicationLaunchOptionsSourceApplicationKey,UIApplicationLaunchOptionsURLKey"));
}

TEST_F(AppDelegateTest, AMissingConfigurationFileLeavesTheCloudClientUnconfiguredAndTheLaunchGoesOn) {
    // With ENVIRONMENT unset the debug file is the one chosen (as in LaunchOrder's Unset case), so
    // removing it makes both cloud steps report an error, yet the window still becomes key.
    fs::remove(bundle() / "GoogleService-Info-debug.plist");
    ASSERT_TRUE(launch());
    EXPECT_THAT(record_.callsOf({"service=cloud op=configure", "service=cloud op=setPersistenceEnabled"}),
                ElementsAre(HasSubstr("error="), HasSubstr("error=")));
    EXPECT_TRUE(delegate_->window() && delegate_->window()->isKeyWindow());
}

TEST_F(AppDelegateTest, TheRootViewIsTheBasesOwnWithTheSplashOverItUntilTheScriptHidesIt) {
    // The script adds a child view to its root and hides the splash after a 50 ms timer.
    writeBundle(R"(
        AppRegistry.registerComponent('Tarn', () => (props, { rootTag }) => {
            UIManager.addChild(rootTag, UIManager.createView('View'));
            setTimeout(() => NativeModules.BootSplash.hide().then(ok => console.log('hidden ' + ok)), 50);
        });
    )");
    // Called directly rather than through launch() so the splash can be inspected before the main
    // queue runs the script's timer.
    ASSERT_TRUE(delegate_->didFinishLaunchingWithOptions(app(), {}));
    auto window = delegate_->window();
    ASSERT_TRUE(window && window->isKeyWindow());
    EXPECT_EQ(window->frame(), uikit::UIScreen::mainScreen().bounds());
    auto rootView = std::dynamic_pointer_cast<runtime::RootView>(window->rootViewController()->view());
    ASSERT_TRUE(rootView);
    EXPECT_EQ(rootView->moduleName(), "Tarn");
    // Right after the launch the splash is the root view's front-most subview.
    auto splash = services::SplashScreen::visibleView();
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->superview(), rootView);
    // The last subview is the front-most, since subviews are drawn in order.
    EXPECT_EQ(rootView->subviews().back(), splash);
    EXPECT_EQ(splash->accessibilityIdentifier(), "bootsplash-view");
    EXPECT_EQ(splash->frame(), rootView->frame());

    // Running the queue lets the 50 ms timer fire, and the script's hide call takes the splash out
    // of its superview.
    ASSERT_TRUE(host_.mainQueue().runFor(std::chrono::seconds(10)));
    EXPECT_EQ(services::SplashScreen::visibleView(), nullptr);
    EXPECT_EQ(splash->superview(), nullptr);
    // by=script tells this apart from the hide caused by a load failure.
    EXPECT_THAT(record_.callsOf({"service=splash op=hide"}), ElementsAre("service=splash op=hide by=script visible=yes"));
}

struct FailedLoad {
    const char* name;
    std::optional<std::string> bundle;  // none: there is no bundle file
};

class BundleFailsToLoad : public AppDelegateTest, public ::testing::WithParamInterface<FailedLoad> {};

// Either the bundle file is removed or a script that throws is written over it.
TEST_P(BundleFailsToLoad, TakesTheSplashAway) {
    if (GetParam().bundle) {
        writeBundle(*GetParam().bundle);
    } else {
        fs::remove(bundle() / "main.jsbundle");
    }
    ASSERT_TRUE(delegate_->didFinishLaunchingWithOptions(app(), {}));
    // The splash is up before the failure is seen, so the test proves the failure is what takes it
    // away.
    ASSERT_TRUE(services::SplashScreen::visibleView());
    host_.mainQueue().runFor(std::chrono::seconds(10));
    EXPECT_EQ(services::SplashScreen::visibleView(), nullptr);
    // by=load-failure, unlike the script-driven hide, with the splash still visible when it
    // happens.
    EXPECT_THAT(record_.callsOf({"service=splash op=hide"}),
                ElementsAre("service=splash op=hide by=load-failure visible=yes"));
}

// The second script throws on its first line, so its registerComponent never runs.
INSTANTIATE_TEST_SUITE_P(
    Bundles, BundleFailsToLoad,
    ::testing::Values(
        FailedLoad{"CannotBeRead", std::nullopt},
        FailedLoad{"ThrowsBeforeRegisteringItsComponent",
                   "throw new Error('broken');\nAppRegistry.registerComponent('Tarn', () => () => {});"}),
    [](const auto& param) { return std::string(param.param.name); });

// The update client's choice, as the launch makes it.
class UpdateChoice : public AppDelegateTest {
protected:
    // Writes home/updates/<name> with the bundle and a manifest whose label is the name; the
    // sha256 is the real digest of the script unless claimedDigest is given, and an empty
    // claimedDigest means "compute it".
    void installUpdate(const std::string& name, const std::string& script, const std::string& claimedDigest = "") {
        const fs::path folder = home() / "updates" / name;
        fs::create_directories(folder);
        std::ofstream(folder / "main.jsbundle") << script;
        const std::string digest =
            claimedDigest.empty()
                ? services::sha256Hex({reinterpret_cast<const std::uint8_t*>(script.data()), script.size()})
                : claimedDigest;
        // The manifest is a property list holding the label, the digest and a fixed installedAt
        // integer.
        std::ofstream(folder / "manifest.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            << "<key>label</key><string>" << name << "</string><key>sha256</key><string>" << digest
            << "</string><key>installedAt</key><integer>1765000000000</integer></dict></plist>\n";
    }
};

TEST_F(UpdateChoice, WithoutAnUpdateTheShippedBundleRuns) {
    ASSERT_TRUE(launch());
    EXPECT_THAT(record_.callsOf({"service=updates"}),
                ElementsAre("service=updates op=bundleURL source=main-bundle file=" + (bundle() / "main.jsbundle").string()));
    // The bridge loads the very file the update client reported.
    EXPECT_EQ(delegate_->bridge()->bundleURL(), bundle() / "main.jsbundle");
}

TEST_F(UpdateChoice, AGoodUpdateIsTheBundleTheRuntimeLoads) {
    installUpdate("v2", "AppRegistry.registerComponent('Tarn', () => () => {});");
    ASSERT_TRUE(launch());
    // The expected path is made canonical because the update source is reported that way, while
    // the main-bundle path is compared as built.
    const fs::path file = fs::canonical(home() / "updates" / "v2" / "main.jsbundle");
    EXPECT_THAT(record_.callsOf({"service=updates"}),
                ElementsAre("service=updates op=bundleURL source=update label=v2 file=" + file.string()));
    EXPECT_EQ(delegate_->bridge()->bundleURL(), file);
}

// Renames another script over the update's bundle file after the update client has checked it and
// before the runtime evaluates it: text that the runtime read from the file again would run unchecked.
class SwappingAppDelegate : public AppDelegate {
public:
    SwappingAppDelegate(fs::path swapIn, fs::path over)
        : swapIn_(std::move(swapIn)), over_(std::move(over)) {}
    // The base class checks and picks the bundle first; the rename then comes before the checked
    // bundle is returned, so any text the runtime read again from the file would be the swapped
    // script.
    runtime::ScriptBundle sourceURLForBridge(runtime::Bridge& bridge) override {
        runtime::ScriptBundle checked = AppDelegate::sourceURLForBridge(bridge);
        fs::rename(swapIn_, over_);
        return checked;
    }

private:
    fs::path swapIn_;
    fs::path over_;
};

TEST_F(UpdateChoice, TextSwappedInAfterTheCheckNeverRuns) {
    installUpdate(
        "v2", "AppRegistry.registerComponent('Tarn', () => () => {});\nconsole.log('checked update ran');");
    const fs::path file = home() / "updates" / "v2" / "main.jsbundle";
    const std::string swapped =
        "AppRegistry.registerComponent('Tarn', () => () => {});\nconsole.log('swapped text ran');";
    std::ofstream(home() / "swap.js") << swapped;
    // Replaces the fixture's delegate before launching; the fixture's destructor then terminates
    // this one.
    delegate_ = std::make_unique<SwappingAppDelegate>(home() / "swap.js", file);
    // Capture starts before the launch so the script's console lines are caught.
    testing::LogCapture log;
    ASSERT_TRUE(launch());
    std::ifstream in(file);
    // Confirms the rename did happen, so the check below proves something.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), swapped);
    // Only the checked text ran: what the runtime evaluated was the text the update client had
    // read, not the file as it stood afterwards.
    EXPECT_THAT(log.messages(logging::Channel::Console), ElementsAre("checked update ran"));
}

TEST_F(UpdateChoice, ATamperedUpdateIsNeverRun) {
    // Sixty-four characters is the length of a hex sha256, so the manifest is well formed but its
    // digest does not match the script.
    installUpdate("v3", "AppRegistry.registerComponent('Tarn', () => () => {});", std::string(64, 'a'));
    ASSERT_TRUE(launch());
    // The rejection is logged first, then the launch falls back to the shipped bundle.
    EXPECT_THAT(record_.callsOf({"service=updates"}),
                ElementsAre("service=updates op=rejectUpdate folder=v3 error=\"sha256 of main.jsbundle does not match "
                            "the manifest\"",
                            "service=updates op=bundleURL source=main-bundle file=" + (bundle() / "main.jsbundle").string()));
    EXPECT_EQ(delegate_->bridge()->bundleURL(), bundle() / "main.jsbundle");
}

// The routing operations, each on a launched delegate.
class Routing : public AppDelegateTest {
protected:
    // Each routing test starts on a launched delegate with an empty record.
    void SetUp() override {
        ASSERT_TRUE(launch());
        record_.clear();
    }
};

TEST_F(Routing, AnOpenedURLReachesTheLinkingModuleFirstThenTheDeepLinkClient) {
    // For an opened URL the linking module is called first, then the deep-link client; the options
    // log only their key names.
    EXPECT_TRUE(delegate_->openURL(app(), "tarn://series/1", uikit::OpenURLOptions{"com.apple.mobilesafari"}));
    EXPECT_THAT(record_.calls(),
                ElementsAre("linking url=tarn://series/1",
                            "service=deeplink op=openURL form=options url=tarn://series/1 "
                            "options=UIApplicationOpenURLOptionsSourceApplicationKey"));
}

TEST_F(Routing, TheOlderFormHandsItsFourArgumentsOnInTheSameOrder) {
    // The legacy form logs the source application; the annotation does not appear in the line.
    EXPECT_TRUE(delegate_->openURL(app(), "tarn://series/2", std::string("com.mail"), foundation::Value("note")));
    EXPECT_THAT(record_.calls(),
                ElementsAre("linking url=tarn://series/2",
                            "service=deeplink op=openURL form=legacy url=tarn://series/2 sourceApplication=com.mail"));
}

// nullopt leaves sourceApplication out of the line entirely, while an empty string is written as
// "".
TEST_F(Routing, AnAbsentSourceApplicationReachesTheDeepLinkClientAsAbsentNotEmpty) {
    EXPECT_TRUE(delegate_->openURL(app(), "tarn://series/2", std::nullopt, foundation::Value()));
    EXPECT_TRUE(delegate_->openURL(app(), "tarn://series/3", std::string(), foundation::Value()));
    EXPECT_THAT(
        record_.callsOf({"service=deeplink"}),
        ElementsAre("service=deeplink op=openURL form=legacy url=tarn://series/2",
                    "service=deeplink op=openURL form=legacy url=tarn://series/3 sourceApplication=\"\""));
}

TEST_F(Routing, AURLNobodyRecognisesIsStillAnsweredTrue) {
    services::DeepLinkClient::resetForTesting();  // the client now refuses every link
    EXPECT_TRUE(delegate_->openURL(app(), "unknown:thing", uikit::OpenURLOptions{}));
    EXPECT_TRUE(delegate_->openURL(app(), "unknown:thing", std::nullopt, foundation::Value()));
    // A handoff activity with no URL is answered true as well.
    EXPECT_TRUE(delegate_->continueUserActivity(app(), {"com.tarn.handoff", std::nullopt}, {}));
}

TEST_F(Routing, AUniversalLinkReachesTheDeepLinkClientBeforeTheLinkingModule) {
    // Here the order is the reverse of openURL: the deep-link client is called first, then the
    // linking module.
    EXPECT_TRUE(delegate_->continueUserActivity(app(), {uikit::UserActivity::kBrowsingWeb, "https://tarn.app/s/3"}, {}));
    EXPECT_THAT(record_.calls(),
                ElementsAre("service=deeplink op=continueUserActivity type=NSUserActivityTypeBrowsingWeb "
                            "url=https://tarn.app/s/3",
                            "linking url=https://tarn.app/s/3"));
}

TEST_F(Routing, AnOpenedURLReachesTheScriptsListener) {
    delegate_->bridge()->evaluateScript(
        "Linking.addEventListener('url', ({ url }) => console.log('got ' + url)); console.log('listening');", "listen.js");
    // Runs until the listener is registered, before the capture starts, so the 'listening' line is
    // not captured.
    ASSERT_TRUE(host_.mainQueue().runFor(std::chrono::seconds(10)));
    testing::LogCapture log;
    EXPECT_TRUE(delegate_->openURL(app(), "tarn://series/9", uikit::OpenURLOptions{}));
    ASSERT_TRUE(host_.mainQueue().runFor(std::chrono::seconds(10)));
    // Both Console and Runtime entries are kept, so a runtime error would also show up and break
    // the single-element match.
    std::vector<std::string> runtimeLog;
    for (auto& entry : log.entries()) {
        if (entry.channel == logging::Channel::Console || entry.channel == logging::Channel::Runtime)
            runtimeLog.push_back(std::move(entry.message));
    }
    EXPECT_THAT(runtimeLog, ElementsAre("got tarn://series/9"));
}

TEST_F(Routing, TheDeviceTokenGoesToTheMessagingClientHashed) {
    // The log carries a sha256 digest of the four bytes, never their hex.
    delegate_->didRegisterForRemoteNotificationsWithDeviceToken(app(), {0xde, 0xad, 0xbe, 0xef});
    const auto calls = record_.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_THAT(calls[0], StartsWith("service=messaging op=registerToken token=sha256:"));
    EXPECT_THAT(calls[0], ::testing::Not(HasSubstr("deadbeef")));
}

TEST_F(Routing, ARegistrationFailureIsHandedOnAndNothingElseHappens) {
    // The record stays empty: the failure produces no service line.
    delegate_->didFailToRegisterForRemoteNotificationsWithError(app(), foundation::NSError{"NSCocoaErrorDomain", 3000, "no aps", std::nullopt, std::nullopt});
    EXPECT_TRUE(record_.calls().empty());
}

struct PushCase {
    const char* name;
    foundation::Value payload;
    std::vector<std::string> calls;
};

class PushRouting : public Routing, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushRouting, MetricsAlwaysThenTheMessagingClientOnlyForItsOwnPushesAndTheCompletionOnce) {
    int completions = 0;
    // Value-initialised, then compared with NoData once the handler has run.
    uikit::UIBackgroundFetchResult result{};
    uikit::FetchCompletionHandler handler([&](uikit::UIBackgroundFetchResult r) {
        ++completions;
        result = r;
    });
    // Whatever the payload, the handler must be called exactly once, with NoData.
    delegate_->didReceiveRemoteNotification(app(), GetParam().payload, handler);
    EXPECT_EQ(record_.calls(), GetParam().calls);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(result, uikit::UIBackgroundFetchResult::NoData);
}

// The metrics export happens for every payload; the messaging client is called only when the
// "itbl" key exists, even with a null value. keys is the number of top-level keys, and messageId
// comes from itbl's messageId or from gcm.message_id.
INSTANTIATE_TEST_SUITE_P(
    Payloads, PushRouting,
    ::testing::Values(
        PushCase{"WithItbl",
                 foundation::ValueMap{{"itbl", foundation::ValueMap{{"messageId", "it-1"}}}, {"aps", foundation::ValueMap{}}},
                 {"service=cloud op=exportDeliveryMetrics keys=2",
                  "service=messaging op=didReceiveRemoteNotification itbl=yes keys=2 messageId=it-1"}},
        PushCase{"WithoutItbl",
                 foundation::ValueMap{{"gcm.message_id", "g-1"}, {"aps", foundation::ValueMap{}}},
                 {"service=cloud op=exportDeliveryMetrics keys=2 messageId=g-1"}},
        PushCase{"ItblEvenWhenNull", foundation::ValueMap{{"itbl", nullptr}},
                 {"service=cloud op=exportDeliveryMetrics keys=1",
                  "service=messaging op=didReceiveRemoteNotification itbl=yes keys=1"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Routing, ANotificationRequestExportsItsMetricsAndNeverCallsTheContentHandler) {
    bool called = false;
    // Only the metrics export is logged; the content handler is never invoked.
    delegate_->didReceiveNotificationRequest(foundation::ValueMap{{"gcm.message_id", "g-7"}},
                                             [&](const foundation::Value&) { called = true; });
    EXPECT_THAT(record_.calls(), ElementsAre("service=cloud op=exportDeliveryMetrics keys=1 messageId=g-7"));
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tarn
