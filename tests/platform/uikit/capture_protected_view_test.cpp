// The capture-protected container and the window server: what the display shows and a capture leaves
// out, children placed in the secure canvas, pinning on resize, touches reaching the children.
#include "platform/uikit/capture_protected_view.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/uikit/window.hpp"
#include "platform/uikit/window_server.hpp"

namespace {

using ::testing::ElementsAre;
using uikit::CaptureKind;
using uikit::CaptureProtectedView;
using uikit::Rect;
using uikit::UIView;
using uikit::UIWindow;
using uikit::WindowServer;

// Builds a view of type V with the given frame and tags it with an identifier. The window server's
// name lists, the report and the hit tests all refer to views by that identifier.
template <typename V = UIView>
std::shared_ptr<V> named(std::string name, Rect frame = {}) {
    auto view = std::make_shared<V>(frame);
    view->setAccessibilityIdentifier(std::move(name));
    return view;
}

// A shown window holding: plain "header", a protected "vault" with "a", "b" (which holds "b1"), "c",
// and a plain "footer".
class ProtectedWindow : public ::testing::Test {
protected:
    // The order of these calls fixes the expected lists: the display lists views in the order they
    // were added, each followed by its descendants.
    ProtectedWindow() {
        window->makeKeyAndVisible();
        window->addSubview(named("header", {{0, 0}, {400, 100}}));
        window->addSubview(vault);
        vault->addSubview(a);
        vault->addSubview(b);
        b->addSubview(named("b1", {{5, 5}, {10, 10}}));
        vault->addSubview(c);
        window->addSubview(named("footer", {{0, 700}, {400, 100}}));
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(Rect{{0, 0}, {400, 800}});
    // The vault spans y 100 to 400 of the window. The frames of a, b and c are relative to it and
    // fill only its left 300 points, leaving its right 100 points empty.
    std::shared_ptr<CaptureProtectedView> vault = named<CaptureProtectedView>("vault", {{0, 100}, {400, 300}});
    std::shared_ptr<UIView> a = named("a", {{0, 0}, {100, 100}});
    std::shared_ptr<UIView> b = named("b", {{100, 0}, {100, 100}});
    std::shared_ptr<UIView> c = named("c", {{200, 0}, {100, 100}});
};

TEST_F(ProtectedWindow, TheDisplayShowsTheChildrenInOrderAndCapturesLeaveThemOut) {
    EXPECT_THAT(WindowServer::names(WindowServer::onScreenContents(*window)),
                ElementsAre("header", "vault", "a", "b", "b1", "c", "footer"));
    // Both kinds of capture drop a, b, b1 and c but still list the vault itself.
    for (auto kind : {CaptureKind::Screenshot, CaptureKind::ScreenRecording}) {
        EXPECT_THAT(WindowServer::names(WindowServer::contents(*window, kind)), ElementsAre("header", "vault", "footer"));
    }
}

TEST_F(ProtectedWindow, ChildrenLiveInTheSecureCanvasNotInTheContainer) {
    // The container's only own subview is the secure field. Children added to the container are
    // held in the field's canvas and reported through protectedSubviews, yet isDescendantOf still
    // finds them under the container.
    ASSERT_EQ(vault->subviews().size(), 1u);
    EXPECT_EQ(vault->subviews()[0], vault->secureField());
    EXPECT_TRUE(vault->secureField()->isSecureTextEntry());
    EXPECT_THAT(vault->protectedSubviews(), ElementsAre(a, b, c));
    EXPECT_TRUE(a->isDescendantOf(*vault));
    EXPECT_EQ(a->superview(), vault->secureField()->canvasView());

    // A second container takes a child away from the first; they never share one.
    auto other = std::make_shared<CaptureProtectedView>();
    // Adding b to another container moves it out of the first container's canvas.
    other->addSubview(b);
    EXPECT_THAT(vault->protectedSubviews(), ElementsAre(a, c));
    EXPECT_THAT(other->protectedSubviews(), ElementsAre(b));
    // Leaving its superview also drops b from that container's protectedSubviews.
    b->removeFromSuperview();
    EXPECT_TRUE(other->protectedSubviews().empty());
}

TEST_F(ProtectedWindow, TheSecureFieldStaysPinnedToTheContainersEdges) {
    const auto& field = vault->secureField();
    EXPECT_EQ(field->frame(), (Rect{{0, 0}, {400, 300}}));
    EXPECT_EQ(field->canvasView()->frame(), (Rect{{0, 0}, {400, 300}}));
    // Both the field and its canvas take the container's new size and stay at origin 0,0 within
    // it.
    vault->setFrame({{10, 20}, {250, 120}});
    EXPECT_EQ(field->frame(), (Rect{{0, 0}, {250, 120}}));
    EXPECT_EQ(field->canvasView()->frame(), (Rect{{0, 0}, {250, 120}}));
}

struct Touch {
    const char* what;
    uikit::Point point;  // in the window
    const char* expected;
};

// Google Test parameter names may contain only letters, digits and underscores, so each space in
// the description becomes an underscore.
std::string touchName(const ::testing::TestParamInfo<Touch>& touch) {
    std::string name = touch.param.what;
    for (auto& ch : name) {
        if (ch == ' ') ch = '_';
    }
    return name;
}

class TouchesReachTheChildren : public ProtectedWindow, public ::testing::WithParamInterface<Touch> {};

TEST_P(TouchesReachTheChildren, HitTestFindsTheDeepestView) {
    auto hit = window->hitTest(GetParam().point);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->accessibilityIdentifier(), GetParam().expected);
}

// Trace of the grandchild point {108,108}: it is 108,8 in the vault, then 8,8 in b, which falls
// inside b1's 5 to 15 square. The point {250,199} is row 99 of c. The point {350,350} lies in the
// vault's empty right strip.
INSTANTIATE_TEST_SUITE_P(ProtectedWindow, TouchesReachTheChildren,
                         ::testing::Values(Touch{"first child", {50, 150}, "a"},
                                           Touch{"grandchild", {108, 108}, "b1"},
                                           Touch{"child around the grandchild", {150, 150}, "b"},
                                           Touch{"last child", {250, 199}, "c"},
                                           // Over no child: the container, never its field or canvas.
                                           Touch{"container itself", {350, 350}, "vault"},
                                           Touch{"plain sibling", {10, 750}, "footer"}),
                         touchName);

TEST_F(ProtectedWindow, HiddenViewsAndHiddenWindowsDrawNothing) {
    // Hiding b also removes its child b1 from the display.
    b->setHidden(true);
    EXPECT_THAT(WindowServer::names(WindowServer::onScreenContents(*window)),
                ElementsAre("header", "vault", "a", "c", "footer"));
    // Once the window is hidden, both the display and a screenshot are empty, not just the
    // protected part.
    window->setHidden(true);
    EXPECT_TRUE(WindowServer::onScreenContents(*window).empty());
    EXPECT_TRUE(WindowServer::screenshot(*window).empty());
}

TEST_F(ProtectedWindow, SecureEntryTurnedOffLetsCapturesSeeTheContent) {
    // With secure entry off, a screenshot lists the protected children just as the display does.
    vault->secureField()->setSecureTextEntry(false);
    EXPECT_THAT(WindowServer::names(WindowServer::screenshot(*window)),
                ElementsAre("header", "vault", "a", "b", "b1", "c", "footer"));
}

TEST_F(ProtectedWindow, TheReportListsFramesInWindowCoordinatesIndentedByNamedAncestors) {
    // Frames add up through their ancestors: b1 at 5,5 in b, b at 100,0 in the vault and the vault
    // at 0,100 give 105,105. The field and canvas between the vault and its children add no
    // indentation.
    EXPECT_EQ(WindowServer::captureReport(*window),
              "on screen:\n"
              "header 0,0 400x100\n"
              "vault 0,100 400x300\n"
              "  a 0,100 100x100\n"
              "  b 100,100 100x100\n"
              "    b1 105,105 10x10\n"
              "  c 200,100 100x100\n"
              "footer 0,700 400x100\n"
              "screenshot:\n"
              "header 0,0 400x100\n"
              "vault 0,100 400x300\n"
              "footer 0,700 400x100\n");
}

// When the inner scope ends, the parent's last shared pointer goes away, and the child's superview
// then reads null.
TEST(UIView, ASuperviewThatGoesAwayLeavesNoDanglingLink) {
    auto child = std::make_shared<UIView>();
    {
        auto parent = std::make_shared<CaptureProtectedView>();
        parent->addSubview(child);
        EXPECT_TRUE(child->isDescendantOf(*parent));
    }
    EXPECT_EQ(child->superview(), nullptr);
    child->removeFromSuperview();  // nothing to leave: harmless
}

}  // namespace
