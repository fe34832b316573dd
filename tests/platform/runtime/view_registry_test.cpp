// The runtime's view registry through real scripts: trees as deep as a script likes are built,
// refused where they would close a cycle, removed with everything inside and freed, all in a window
// of ours, without recursing over the tree.
#include "platform/runtime/view_registry.hpp"

#include <gmock/gmock.h>

#include <sstream>

#include "platform/uikit/window.hpp"
#include "platform/uikit/window_server.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace tarn::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// chain(parent, n): n plain views, each inside the one before, the first inside `parent`; answers the
// tags of the first and the last.
constexpr const char* kBundle = R"(
    globalThis.chain = (parent, n) => {
        const first = UIManager.createView('View');
        UIManager.addChild(parent, first);
        let last = first;
        for (let i = 1; i < n; ++i) {
            const view = UIManager.createView('View');
            UIManager.addChild(last, view);
            last = view;
        }
        console.log(first + ' ' + last);
    };
)";

class ViewRegistryThroughAScript : public RuntimeTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(start(kBundle));
        window_->makeKeyAndVisible();
        rootTag_ = bridge_->allocateRootTag();
        bridge_->viewRegistry().addRootView(rootTag_, window_);
    }
    void TearDown() override { EXPECT_THAT(errors(), IsEmpty()); }

    // Builds a chain and answers the tags of its first and last views.
    std::pair<int, int> chain(int parent, int length) {
        EXPECT_TRUE(run("chain(" + std::to_string(parent) + ", " + std::to_string(length) + ")"));
        int first = 0;
        int last = 0;
        std::istringstream(consoleLines().back()) >> first >> last;
        return {first, last};
    }
    runtime::ViewRegistry& registry() { return bridge_->viewRegistry(); }

    std::shared_ptr<uikit::UIWindow> window_ =
        std::make_shared<uikit::UIWindow>(uikit::Rect{{0, 0}, {400, 800}});
    int rootTag_ = 0;
};

constexpr int kDeep = 60'000;

TEST_F(ViewRegistryThroughAScript, ADeepChainIsBuiltAndRemovedFromTheMiddleWithAllInside) {
    const auto [first, last] = chain(rootTag_, kDeep);
    ASSERT_EQ(registry().size(), static_cast<std::size_t>(kDeep) + 1);
    EXPECT_TRUE(registry().viewForTag(last)->isDescendantOf(*registry().viewForTag(first)));
    EXPECT_EQ(uikit::WindowServer::onScreenContents(*window_).size(), static_cast<std::size_t>(kDeep) + 1);

    // The middle view goes with everything inside it; the views above it stay, the last one now ends
    // the chain.
    const int middle = first + kDeep / 2;  // the chain's tags follow one another
    ASSERT_TRUE(registry().viewForTag(middle));
    std::weak_ptr<uikit::UIView> deepest = registry().viewForTag(last);
    ASSERT_TRUE(run("UIManager.removeView(" + std::to_string(middle) + ")"));
    EXPECT_EQ(registry().viewForTag(middle), nullptr);
    EXPECT_EQ(registry().viewForTag(last), nullptr);
    EXPECT_TRUE(deepest.expired());
    ASSERT_TRUE(registry().viewForTag(middle - 1));
    EXPECT_TRUE(registry().viewForTag(middle - 1)->subviews().empty());
    EXPECT_EQ(registry().size(), static_cast<std::size_t>(kDeep / 2) + 1);
    EXPECT_THAT(runtimeLines(runtime::LogLevel::Error), IsEmpty());
}

TEST_F(ViewRegistryThroughAScript, AnAddThatWouldCloseACycleIsRefusedAndLogged) {
    const auto [first, last] = chain(rootTag_, 1000);
    ASSERT_TRUE(run("UIManager.addChild(" + std::to_string(last) + ", " + std::to_string(first) + ")"));
    ASSERT_TRUE(run("UIManager.addChild(" + std::to_string(last) + ", " + std::to_string(last) + ")"));
    EXPECT_THAT(runtimeLines(runtime::LogLevel::Error),
                ElementsAre("UIManager.addChild: cannot add view " + std::to_string(first) + " to view " +
                                std::to_string(last),
                            "UIManager.addChild: cannot add view " + std::to_string(last) + " to view " +
                                std::to_string(last)));
    EXPECT_EQ(registry().viewForTag(first)->superview(), window_);
    EXPECT_TRUE(registry().viewForTag(last)->subviews().empty());
    EXPECT_EQ(registry().size(), 1001u);
}

TEST_F(ViewRegistryThroughAScript, ADeepChainLeftInPlaceIsFreedWithTheRegistry) {
    const auto [first, last] = chain(rootTag_, kDeep);
    std::weak_ptr<uikit::UIView> top = registry().viewForTag(first);
    std::weak_ptr<uikit::UIView> deepest = registry().viewForTag(last);
    window_.reset();
    registry().clear();
    EXPECT_TRUE(top.expired());
    EXPECT_TRUE(deepest.expired());
}

}  // namespace
}  // namespace tarn::testing
