// The application-delegate base, root view and native view registry, driven by real scripts.
#include <gmock/gmock.h>

#include <unistd.h>

#include <fstream>

#include "platform/device/device_context.hpp"
#include "platform/foundation/files/bundle.hpp"
#include "platform/runtime/app_delegate_base.hpp"
#include "platform/runtime/root_view.hpp"
#include "platform/uikit/screen.hpp"
#include "tests/platform/runtime/test_modules.hpp"
#include "tests/support/temp_dir.hpp"

namespace tarn::testing {
namespace {

using ::testing::ElementsAre;

class TestAppDelegate : public runtime::AppDelegateBase {
public:
    // The delegate records what the bridge reports. errors is guarded by mutex, and the tests lock
    // it too before reading. idle is atomic, because waitForIdle polls it.
    explicit TestAppDelegate(dispatch::ThreadHost& host) : host_(host) {}
    void bridgeDidBecomeIdle(runtime::Bridge&) override {
        // idle is set before the main queue is quit, so waitForIdle sees the flag once its runFor
        // returns.
        idle = true;
        host_.mainQueue().quit();
    }
    void bridgeDidReportScriptError(runtime::Bridge&, const runtime::ScriptError& error) override {
        std::lock_guard lock(mutex);
        errors.push_back(error.describe());
    }
    std::atomic<bool> idle{false};
    std::mutex mutex;
    std::vector<std::string> errors;

private:
    dispatch::ThreadHost& host_;
};

class AppDelegateBase : public ::testing::Test {
protected:
    // Points the main bundle's resources at the test folder, which is where writeBundle puts
    // main.jsbundle and where bundleURL looks. It also resets the shared main screen, so a size
    // set by an earlier test does not carry over.
    AppDelegateBase() {
        foundation::Bundle::main().setResourcePath(folder_);
        uikit::UIScreen::mainScreen().reset();
    }
    // The delegate is invalidated before the host shuts down. After this body, the members are
    // destroyed in reverse order: folder and temporary directory first, then the delegate, host
    // and device context.
    ~AppDelegateBase() override {
        delegate_.invalidate();
        host_.shutDown();
    }

    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before any launch reads it.
    void writeBundle(const std::string& script) { std::ofstream(folder_ / "main.jsbundle") << script; }

    // Runs the main queue in 20 ms slices until the delegate reports idle, and gives up after 60
    // seconds.
    bool waitForIdle() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!delegate_.idle.load()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            host_.mainQueue().runFor(std::chrono::milliseconds(20));
        }
        return true;
    }

    device::ScopedDeviceContext device_;
    dispatch::ThreadHost host_;
    // delegate_ holds a reference to host_, and folder_ is set from temp_, so each must be
    // declared after the member it uses.
    TestAppDelegate delegate_{host_};
    TempDir temp_;
    std::filesystem::path folder_ = temp_.path();
};

// The script puts a TestBox under the root and a plain View inside the box. The root should then
// have one subview, identified by its view name, with one child.
TEST_F(AppDelegateBase, LaunchLoadsTheBundleIntoAKeyWindowTheSizeOfTheMainScreen) {
    uikit::UIScreen::mainScreen().setBoundsSize({390, 844});
    // The counters are static and shared across tests, so they are zeroed before this launch.
    TestMainQueueModule::created = 0;
    TestLazyModule::created = 0;
    writeBundle(R"(
        AppRegistry.registerComponent('Tarn', () => (props, { rootTag }) => {
            const box = UIManager.createView('TestBox');
            const plain = UIManager.createView('View');
            UIManager.addChild(rootTag, box);
            UIManager.addChild(box, plain);
            console.log('ran with ' + JSON.stringify(props));
        });
    )");
    delegate_.setModuleName("Tarn");
    delegate_.setInitialProps({{"theme", "dark"}});
    EXPECT_TRUE(delegate_.didFinishLaunchingWithOptions(uikit::UIApplication::sharedApplication(), {}));
    // Created on the main queue while the runtime started; the lazy one waits for its first use.
    EXPECT_EQ(TestMainQueueModule::created.load(), 1);
    EXPECT_TRUE(TestMainQueueModule::createdOnMain.load());
    EXPECT_EQ(TestLazyModule::created.load(), 0);
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(delegate_.errors.empty());

    auto window = delegate_.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_FALSE(window->isHidden());
    // The key window takes the 390 by 844 bounds set on the main screen above, and so does the
    // root view.
    EXPECT_EQ(window->frame(), (uikit::Rect{{0, 0}, {390, 844}}));
    auto root = std::dynamic_pointer_cast<runtime::RootView>(window->rootViewController()->view());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->moduleName(), "Tarn");
    EXPECT_EQ(root->frame().size, (uikit::Size{390, 844}));
    ASSERT_EQ(root->subviews().size(), 1u);
    auto box = root->subviews()[0];
    EXPECT_EQ(box->accessibilityIdentifier(), "TestBox");
    EXPECT_EQ(box->subviews().size(), 1u);
    // The script never uses the lazy module, so it is still not created after the script has run.
    EXPECT_EQ(TestLazyModule::created.load(), 0);
}

TEST_F(AppDelegateBase, ApplicationWillTerminateEndsTheRuntimeWhileTheDelegateIsWhole) {
    writeBundle("AppRegistry.registerComponent('Tarn', () => () => {});");
    delegate_.setModuleName("Tarn");
    delegate_.didFinishLaunchingWithOptions(uikit::UIApplication::sharedApplication(), {});
    ASSERT_TRUE(waitForIdle());
    delegate_.applicationWillTerminate(uikit::UIApplication::sharedApplication());
    // After termination, the bridge object is still there but no longer valid.
    ASSERT_NE(delegate_.bridge(), nullptr);
    EXPECT_FALSE(delegate_.bridge()->isValid());
    // Nothing of the script reaches the delegate any more, so it may now be destroyed.
    delegate_.idle = false;
    delegate_.bridge()->evaluateScript("throw new Error('after the end');", "late.js");
    host_.shutDown();
    EXPECT_FALSE(delegate_.idle.load());
    std::lock_guard lock(delegate_.mutex);
    EXPECT_TRUE(delegate_.errors.empty());
}

TEST_F(AppDelegateBase, NewerArchitectureSwitchesAreAllOff) {
    // All four newer-architecture switches report off, the window still loads automatically, and
    // the bundle URL is main.jsbundle in the resource folder set by the constructor.
    EXPECT_FALSE(delegate_.newArchEnabled());
    EXPECT_FALSE(delegate_.bridgelessEnabled());
    EXPECT_FALSE(delegate_.fabricEnabled());
    EXPECT_FALSE(delegate_.turboModuleEnabled());
    EXPECT_TRUE(delegate_.automaticallyLoadReactNativeWindow());
    EXPECT_EQ(delegate_.bundleURL().url, folder_ / "main.jsbundle");
}

TEST_F(AppDelegateBase, AnUnregisteredRootComponentIsAReportedError) {
    // Only "Other" is registered, so asking for "Tarn" yields exactly one reported error that
    // lists the registered names. The bridge still goes idle.
    writeBundle("AppRegistry.registerComponent('Other', () => () => {});");
    delegate_.setModuleName("Tarn");
    delegate_.didFinishLaunchingWithOptions(uikit::UIApplication::sharedApplication(), {});
    ASSERT_TRUE(waitForIdle());
    std::lock_guard lock(delegate_.mutex);
    ASSERT_EQ(delegate_.errors.size(), 1u);
    EXPECT_THAT(delegate_.errors[0], ::testing::HasSubstr("no component is registered as \"Tarn\" (registered: Other)"));
}

TEST_F(AppDelegateBase, ScriptRemovesAViewWithItsChildrenAndUnknownComponentsThrow) {
    // Removing outer takes inner with it, and an unknown view name throws inside the script, which
    // catches it there.
    writeBundle(R"(
        AppRegistry.registerComponent('Tarn', () => (props, { rootTag }) => {
            const outer = UIManager.createView('View');
            const inner = UIManager.createView('TestBox');
            UIManager.addChild(rootTag, outer);
            UIManager.addChild(outer, inner);
            UIManager.removeView(outer);
            try { UIManager.createView('NoSuchView'); } catch (e) { console.log(e.message); }
        });
    )");
    delegate_.setModuleName("Tarn");
    delegate_.didFinishLaunchingWithOptions(uikit::UIApplication::sharedApplication(), {});
    ASSERT_TRUE(waitForIdle());
    auto root = delegate_.window()->rootViewController()->view();
    EXPECT_TRUE(root->subviews().empty());
    // Only the root view is left in the registry, so the removed view's child went with it.
    EXPECT_EQ(delegate_.bridge()->viewRegistry().size(), 1u);  // the root view alone
}

}  // namespace
}  // namespace tarn::testing
