/*
 * Tests for the view tree: subviews kept in order and moved between parents, adds refused when
 * they would make a cycle, hit testing that picks the deepest visible front-most view, and chains
 * 200,000 deep that are built, searched and freed. Each test builds its own views with makeView,
 * which stores a name in the accessibility identifier, so results can be compared by name. The
 * last tests check that a window shows its root controller's view and what the shared main screen
 * holds, resetting that screen around the test.
 */
#include "platform/uikit/view.hpp"

#include <gtest/gtest.h>

#include <map>

#include "platform/uikit/screen.hpp"
#include "platform/uikit/window.hpp"

namespace {

using uikit::Rect;
using uikit::UIView;

// The name goes into the accessibility identifier, which the hit-test test reads back to tell
// which view was hit.
std::shared_ptr<UIView> makeView(Rect frame, std::string name) {
    auto view = std::make_shared<UIView>(frame);
    view->setAccessibilityIdentifier(std::move(name));
    return view;
}

TEST(UIView, SubviewsKeepTheirOrderAndMoveBetweenParents) {
    auto a = makeView({}, "a");
    auto b = makeView({}, "b");
    auto child1 = makeView({}, "1");
    auto child2 = makeView({}, "2");
    a->addSubview(child1);
    a->addSubview(child2);
    ASSERT_EQ(a->subviews().size(), 2u);
    EXPECT_EQ(a->subviews()[0], child1);
    EXPECT_EQ(child1->superview(), a);

    // A view that already has a parent is detached from it first, so a's count drops from 2 to 1.
    b->addSubview(child1);  // taken from a first
    EXPECT_EQ(a->subviews().size(), 1u);
    EXPECT_EQ(child1->superview(), b);

    // Moves child1 back from b and puts it before child2, leaving b empty.
    a->insertSubviewAt(child1, 0);
    EXPECT_EQ(a->subviews()[0], child1);
    EXPECT_TRUE(b->subviews().empty());

    child2->removeFromSuperview();
    EXPECT_EQ(a->subviews().size(), 1u);
    EXPECT_EQ(child2->superview(), nullptr);
}

TEST(UIView, RefusesToMakeACycle) {
    auto parent = makeView({}, "parent");
    auto child = makeView({}, "child");
    parent->addSubview(child);
    // child is already under parent, so adding parent under child would close a loop; the add
    // answers false and changes nothing.
    EXPECT_FALSE(child->addSubview(parent));
    EXPECT_TRUE(child->subviews().empty());
    EXPECT_TRUE(child->isDescendantOf(*parent));
    EXPECT_FALSE(parent->isDescendantOf(*child));
}

// A tree: root > a > b > c, and root > side (which has a child of its own).
struct CycleCase {
    const char* name;
    const char* parent;
    const char* child;
    bool added;
};

class UIViewCycles : public ::testing::TestWithParam<CycleCase> {};

// An add is refused only when the child is the parent itself or above it. E.g. parent c, child a:
// a is two levels above c, so refused; parent sideChild, child a: a is not above sideChild, so a
// moves from root to sideChild.
TEST_P(UIViewCycles, AnAddIsRefusedExactlyWhenTheChildIsTheParentOrAboveIt) {
    std::map<std::string, std::shared_ptr<UIView>> views;
    for (const char* name : {"root", "a", "b", "c", "side", "sideChild", "loose"})
        views[name] = makeView({}, name);
    views["root"]->addSubview(views["a"]);
    views["a"]->addSubview(views["b"]);
    views["b"]->addSubview(views["c"]);
    views["root"]->addSubview(views["side"]);
    views["side"]->addSubview(views["sideChild"]);
    const auto& parent = views[GetParam().parent];
    const auto& child = views[GetParam().child];
    const auto before = child->superview();

    EXPECT_EQ(parent->addSubview(child), GetParam().added);
    // On refusal the child keeps the superview it had before; on success the new parent is its
    // superview.
    EXPECT_EQ(child->superview(), GetParam().added ? parent : before);
    EXPECT_EQ(views["root"]->superview(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    UIView, UIViewCycles,
    ::testing::Values(CycleCase{"itself", "b", "b", false}, CycleCase{"its parent", "c", "b", false},
                      CycleCase{"the root from deep down", "c", "root", false},
                      CycleCase{"a subtree under a deeper view of it", "c", "a", false},
                      CycleCase{"a subtree under a sibling subtree", "sideChild", "a", true},
                      CycleCase{"a leaf under a deep view", "c", "sideChild", true},
                      CycleCase{"a loose view", "c", "loose", true},
                      CycleCase{"a deep view under the root", "root", "c", true}),
    [](const auto& caseInfo) {
        // Spaces become underscores to make a test name, e.g. "its parent" becomes "its_parent".
        std::string name = caseInfo.param.name;
        for (auto& ch : name) {
            if (ch == ' ')
                ch = '_';
        }
        return name;
    });

// Counts the views alive, so that a test sees a whole tree go.
class CountedView : public UIView {
public:
    // alive is constructions minus destructions over every CountedView, so it tells whether a
    // whole tree was freed.
    explicit CountedView(Rect frame) : UIView(frame) { ++alive; }
    ~CountedView() override { --alive; }
    static inline int alive = 0;
};

enum class Growth { AtTheBottom, AtTheTop };

class UIViewDeepChain : public ::testing::TestWithParam<Growth> {};

// Deep enough that a walk recursing once per level would overflow the stack.
constexpr int kDeep = 200'000;

// Both ways give one chain of kDeep views, each 100x100 at the origin, so (50, 50) lies inside all
// of them and the hit must be the deepest. At the bottom each new view goes under the previous
// end; at the top the old top goes under the new view.
TEST_P(UIViewDeepChain, IsBuiltHitTestedAndFreedWithoutRecursing) {
    std::shared_ptr<UIView> top;
    UIView* deepest = nullptr;
    {
        std::shared_ptr<UIView> end = std::make_shared<CountedView>(Rect{{0, 0}, {100, 100}});
        top = end;
        deepest = end.get();
        for (int i = 1; i < kDeep; ++i) {
            auto view = std::make_shared<CountedView>(Rect{{0, 0}, {100, 100}});
            if (GetParam() == Growth::AtTheBottom) {
                ASSERT_TRUE(end->addSubview(view));
                end = view;
                deepest = view.get();
            } else {
                ASSERT_TRUE(view->addSubview(top));
                top = view;
            }
        }
    }
    // After the block only top is held by the test, each other view being held by its parent.
    ASSERT_EQ(CountedView::alive, kDeep);
    EXPECT_EQ(top->hitTest({50, 50}).get(), deepest);
    EXPECT_TRUE(deepest->isDescendantOf(*top));
    // Adding the top under the deepest view would close a loop across all 200,000 levels, so it is
    // refused.
    EXPECT_FALSE(deepest->addSubview(top));

    // Releasing top must free every view in the chain; alive back at 0 shows the whole chain went.
    top.reset();
    EXPECT_EQ(CountedView::alive, 0);
}

INSTANTIATE_TEST_SUITE_P(UIView, UIViewDeepChain, ::testing::Values(Growth::AtTheBottom, Growth::AtTheTop),
                         [](const auto& caseInfo) {
                             return std::string(caseInfo.param == Growth::AtTheBottom ? "GrowingAtTheBottom"
                                                                                      : "GrowingAtTheTop");
                         });

// Once root and middle are freed, kept, still held by the test, reads no superview, while its own
// subtree stays whole.
TEST(UIView, ASubviewHeldElsewhereOutlivesItsTreeWithNoSuperview) {
    auto root = makeView({}, "root");
    auto middle = makeView({}, "middle");
    auto kept = makeView({}, "kept");
    auto keptChild = makeView({}, "keptChild");
    root->addSubview(middle);
    middle->addSubview(kept);
    kept->addSubview(keptChild);
    middle.reset();
    root.reset();
    EXPECT_EQ(kept->superview(), nullptr);
    ASSERT_EQ(kept->subviews().size(), 1u);
    EXPECT_EQ(kept->subviews()[0], keptChild);
    EXPECT_EQ(keptChild->superview(), kept);
}

// In root's coordinates back spans 10 to 60, front 30 to 80, and inner 35 to 45 (front's 30 plus
// 5). So (45, 45) lies in back and front and the later-added front wins, (36, 36) is inner, (95,
// 5) only root, and (150, 5) is outside root, so nothing. Once front is hidden, (40, 40) falls
// through to back.
TEST(UIView, HitTestFindsTheDeepestVisibleFrontMostView) {
    auto root = makeView({{0, 0}, {100, 100}}, "root");
    auto back = makeView({{10, 10}, {50, 50}}, "back");
    auto front = makeView({{30, 30}, {50, 50}}, "front");
    auto inner = makeView({{5, 5}, {10, 10}}, "inner");
    root->addSubview(back);
    root->addSubview(front);
    front->addSubview(inner);

    EXPECT_EQ(root->hitTest({20, 20})->accessibilityIdentifier(), "back");
    EXPECT_EQ(root->hitTest({45, 45})->accessibilityIdentifier(), "front");  // overlap: the later one
    EXPECT_EQ(root->hitTest({36, 36})->accessibilityIdentifier(), "inner");
    EXPECT_EQ(root->hitTest({95, 5})->accessibilityIdentifier(), "root");
    EXPECT_EQ(root->hitTest({150, 5}), nullptr);
    front->setHidden(true);
    EXPECT_EQ(root->hitTest({40, 40})->accessibilityIdentifier(), "back");
}

// A new window starts hidden; its root controller's view becomes its only subview, sized to the
// window's bounds, and a replacement controller's view takes that place.
TEST(UIWindow, ShowsItsRootViewControllerViewAndBecomesKey) {
    auto window = std::make_shared<uikit::UIWindow>(Rect{{0, 0}, {393, 852}});
    EXPECT_TRUE(window->isHidden());
    auto controller = std::make_shared<uikit::UIViewController>();
    window->setRootViewController(controller);
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews()[0], controller->view());
    EXPECT_EQ(controller->view()->frame(), window->bounds());

    window->makeKeyAndVisible();
    EXPECT_FALSE(window->isHidden());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(uikit::UIWindow::keyWindow(), window);

    auto replacement = std::make_shared<uikit::UIViewController>();
    window->setRootViewController(replacement);
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews()[0], replacement->view());
}

// The main screen is shared, so it is reset before and after. A brightness of 1.7 lies outside 0
// to 1 and is still read back unchanged.
TEST(UIScreen, HoldsWhatIsSetAndStartsPhoneLike) {
    auto& screen = uikit::UIScreen::mainScreen();
    screen.reset();
    EXPECT_EQ(screen.bounds(), (Rect{{0, 0}, {393, 852}}));
    EXPECT_EQ(screen.brightness(), 0.5);
    EXPECT_FALSE(screen.isCaptured());
    screen.setBrightness(1.7);  // kept as given
    screen.setCaptured(true);
    screen.setBoundsSize({430, 932});
    EXPECT_EQ(screen.brightness(), 1.7);
    EXPECT_TRUE(screen.isCaptured());
    EXPECT_EQ(screen.bounds().size, (uikit::Size{430, 932}));
    screen.reset();
}

}  // namespace
