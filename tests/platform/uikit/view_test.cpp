#include "platform/uikit/view.hpp"

#include <gtest/gtest.h>

#include "platform/uikit/screen.hpp"
#include "platform/uikit/window.hpp"

namespace {

using uikit::Rect;
using uikit::UIView;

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

    b->addSubview(child1);  // taken from a first
    EXPECT_EQ(a->subviews().size(), 1u);
    EXPECT_EQ(child1->superview(), b);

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
    child->addSubview(parent);
    EXPECT_TRUE(child->subviews().empty());
    EXPECT_TRUE(child->isDescendantOf(*parent));
    EXPECT_FALSE(parent->isDescendantOf(*child));
}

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
