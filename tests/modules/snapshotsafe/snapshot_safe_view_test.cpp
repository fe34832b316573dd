// The snapshot-safe component through real scripts: the script builds its view tree with UIManager
// in a window of ours; the window server tells what the screen shows and what a screenshot captures.
#include "modules/snapshotsafe/snapshot_safe_view.hpp"

#include <gmock/gmock.h>

#include <sstream>

#include "modules/snapshotsafe/snapshot_safe_view_manager.hpp"
#include "platform/runtime/module_registry.hpp"
#include "platform/uikit/window.hpp"
#include "platform/uikit/window_server.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace tarn::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using uikit::WindowServer;

// build(root, n): a plain "View" before a snapshot-safe view with n plain children; logs the tags.
constexpr const char* kBundle = R"(
    globalThis.build = (root, n) => {
        const plain = UIManager.createView('View');
        UIManager.addChild(root, plain);
        const safe = UIManager.createView('ReactNativeBridgeSnapshotSafeView');
        UIManager.addChild(root, safe);
        const kids = [];
        for (let i = 0; i < n; ++i) {
            const kid = UIManager.createView('View');
            UIManager.addChild(safe, kid);
            kids.push(kid);
        }
        console.log([safe, ...kids].join(' '));
    };
)";

// Starts the runtime with kBundle and registers a 400×800 window as a root view under a fresh tag.
// build() attaches its views to that tag.
class SnapshotSafeView : public RuntimeTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(start(kBundle));
        window_->makeKeyAndVisible();
        rootTag_ = bridge_->allocateRootTag();
        // The registry maps the root tag to the window, so UIManager.addChild(root, …) inserts
        // into it.
        bridge_->viewRegistry().addRootView(rootTag_, window_);
    }
    void TearDown() override {
        // Any script error or error log fails the test after its own checks.
        EXPECT_THAT(errors(), IsEmpty());
        EXPECT_THAT(runtimeLines(runtime::LogLevel::Error), IsEmpty());
    }

    // Runs build() and answers the tags it logged: the safe view's, then its children's.
    std::vector<int> build(int children) {
        // Exactly one new console line must appear; otherwise an empty vector is answered and the
        // callers' size assertions fail.
        const auto before = consoleLines().size();
        EXPECT_TRUE(run("build(" + std::to_string(rootTag_) + ", " + std::to_string(children) + ")"));
        auto lines = consoleLines();
        std::vector<int> tags;
        if (lines.size() != before + 1) return tags;
        std::istringstream in(lines.back());
        // The logged line is the tags separated by spaces: the safe view's first, then each
        // child's in order.
        for (int tag; in >> tag;) tags.push_back(tag);
        return tags;
    }
    std::shared_ptr<uikit::UIView> view(int tag) { return bridge_->viewRegistry().viewForTag(tag); }
    // The tests expect identifiers of the form "Class#tag", such as "View#12".
    std::string name(int tag) { return view(tag)->accessibilityIdentifier(); }

    std::shared_ptr<uikit::UIWindow> window_ = std::make_shared<uikit::UIWindow>(uikit::Rect{{0, 0}, {400, 800}});
    int rootTag_ = 0;
};

TEST_F(SnapshotSafeView, ChildrenAreOnScreenInTheOrderAddedAndNoneInAScreenshot) {
    auto tags = build(3);
    ASSERT_EQ(tags.size(), 4u);
    // The cast succeeds only if the registry holds the component's own class for this tag.
    auto safe = std::dynamic_pointer_cast<tarn::ReactNativeBridgeSnapshotSafeView>(view(tags[0]));
    ASSERT_TRUE(safe);
    EXPECT_EQ(name(tags[0]), "ReactNativeBridgeSnapshotSafeView#" + std::to_string(tags[0]));
    // Children are kept as protected subviews in the order they were added.
    EXPECT_THAT(safe->protectedSubviews(), ElementsAre(view(tags[1]), view(tags[2]), view(tags[3])));

    auto onScreen = WindowServer::names(WindowServer::onScreenContents(*window_));
    // build() creates the plain view just before the safe one, so its tag is one less.
    auto plain = "View#" + std::to_string(tags[0] - 1);
    EXPECT_THAT(onScreen, ElementsAre(name(rootTag_), plain, name(tags[0]), name(tags[1]), name(tags[2]), name(tags[3])));
    // A screenshot and a recording frame both stop at the safe view: it shows, but none of its
    // children do.
    EXPECT_THAT(WindowServer::names(WindowServer::screenshot(*window_)), ElementsAre(name(rootTag_), plain, name(tags[0])));
    EXPECT_THAT(WindowServer::names(WindowServer::screenRecordingFrame(*window_)),
                ElementsAre(name(rootTag_), plain, name(tags[0])));
}

TEST_F(SnapshotSafeView, EveryUseOfTheComponentHasAViewOfItsOwn) {
    auto first = build(2);
    auto second = build(1);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 2u);
    auto one = std::dynamic_pointer_cast<uikit::CaptureProtectedView>(view(first[0]));
    auto two = std::dynamic_pointer_cast<uikit::CaptureProtectedView>(view(second[0]));
    ASSERT_TRUE(one && two);
    EXPECT_NE(one, two);
    // Each component owns its own secure field rather than sharing one.
    EXPECT_NE(one->secureField(), two->secureField());
    EXPECT_THAT(one->protectedSubviews(), ElementsAre(view(first[1]), view(first[2])));
    EXPECT_THAT(two->protectedSubviews(), ElementsAre(view(second[1])));

    // Moving a child to the other component takes it out of the first.
    ASSERT_TRUE(run("UIManager.addChild(" + std::to_string(second[0]) + ", " + std::to_string(first[1]) + ")"));
    EXPECT_THAT(one->protectedSubviews(), ElementsAre(view(first[2])));
    EXPECT_THAT(two->protectedSubviews(), ElementsAre(view(second[1]), view(first[1])));

    // Removing a component removes its children with it, and only its own.
    ASSERT_TRUE(run("UIManager.removeView(" + std::to_string(first[0]) + ")"));
    // The component's remaining child leaves the registry with it, while the child moved away
    // stays.
    EXPECT_EQ(view(first[2]), nullptr);
    EXPECT_NE(view(first[1]), nullptr);
    // After the removal, what remains is the root, both plain views and the second component,
    // whose child stays hidden.
    EXPECT_THAT(WindowServer::names(WindowServer::screenshot(*window_)),
                ElementsAre(name(rootTag_), "View#" + std::to_string(first[0] - 1), "View#" + std::to_string(second[0] - 1),
                            name(second[0])));
}

TEST_F(SnapshotSafeView, ATouchReachesAChild) {
    auto tags = build(2);
    ASSERT_EQ(tags.size(), 3u);
    // Nothing lays views out here: place them as a layout would.
    view(tags[0])->setFrame({{0, 100}, {400, 200}});
    view(tags[1])->setFrame({{0, 0}, {200, 200}});
    view(tags[2])->setFrame({{200, 0}, {200, 100}});
    // (50, 150) is (50, 50) inside the component, within the first child.
    EXPECT_EQ(window_->hitTest({50, 150}), view(tags[1]));
    // (300, 150) is (300, 50) inside the component, within the second child.
    EXPECT_EQ(window_->hitTest({300, 150}), view(tags[2]));
    EXPECT_EQ(window_->hitTest({300, 250}), view(tags[0]));  // inside the component, over no child
}

// Looks the manager up among the registered module classes by its runtime class name and fails if
// it is absent. It must export no methods.
TEST(SnapshotSafeViewManagerClass, NamesTheModuleAndTheComponentAndIsMadeOnTheMainQueue) {
    for (const auto& moduleClass : runtime::registeredModuleClasses()) {
        if (moduleClass->runtimeClassName != "TRNReactNativeBridgeSnapshotSafeViewManager") continue;
        EXPECT_EQ(moduleClass->kind, runtime::ModuleKind::ViewManager);
        EXPECT_EQ(moduleClass->moduleName(), "ReactNativeBridgeSnapshotSafeViewManager");
        EXPECT_EQ(moduleClass->componentName(), "ReactNativeBridgeSnapshotSafeView");
        EXPECT_TRUE(moduleClass->createdAtStartOnMainQueue());
        EXPECT_TRUE(moduleClass->methods.empty());
        return;
    }
    FAIL() << "the snapshot-safe view manager is not registered";
}

}  // namespace
}  // namespace tarn::testing
