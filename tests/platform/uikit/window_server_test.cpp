// The window server on trees a script can make: any depth drawn without recursing, listings that grow
// with the number of views, and a capture report kept within the answer's limit.
#include "platform/uikit/window_server.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/uikit/capture_protected_view.hpp"
#include "platform/uikit/window.hpp"

namespace {

using ::testing::HasSubstr;
using uikit::CaptureProtectedView;
using uikit::Rect;
using uikit::UIView;
using uikit::UIWindow;
using uikit::WindowServer;

// A chain of `depth` named views ("v1" outermost), each 1 point inside the one before; answers the
// deepest.
std::shared_ptr<UIView> chainUnder(const std::shared_ptr<UIView>& parent, int depth,
                                   const std::string& prefix = "v") {
    std::shared_ptr<UIView> end = parent;
    for (int i = 1; i <= depth; ++i) {
        auto view = std::make_shared<UIView>(Rect{{1, 0}, {10, 10}});
        view->setAccessibilityIdentifier(prefix + std::to_string(i));
        end->addSubview(view);
        end = view;
    }
    return end;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

TEST(WindowServer, DrawsAChainDeeperThanAStackCouldRecurseInOrder) {
    auto window = std::make_shared<UIWindow>(Rect{{0, 0}, {400, 800}});
    window->makeKeyAndVisible();
    constexpr int depth = 200'000;
    chainUnder(window, depth);
    const auto drawn = WindowServer::onScreenContents(*window);
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(depth) + 1);
    EXPECT_EQ(drawn[1].name, "v1");
    EXPECT_EQ(drawn.back().name, "v" + std::to_string(depth));
    EXPECT_EQ(drawn.back().namedDepth, depth - 1);
    EXPECT_EQ(drawn.back().frame.origin.x, depth);  // each level 1 point further in
}

TEST(WindowServer, PastTheIndentLimitALineSaysItsDepthInstead) {
    auto window = std::make_shared<UIWindow>(Rect{{0, 0}, {400, 800}});
    window->makeKeyAndVisible();
    const int limit = WindowServer::maxIndentLevels;
    chainUnder(window, limit + 3);
    const auto listed = lines(WindowServer::describe(WindowServer::onScreenContents(*window)));
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(limit) + 3);
    const std::string deepestIndent(static_cast<std::size_t>(limit) * 2, ' ');
    EXPECT_EQ(listed[0], "v1 1,0 10x10");
    EXPECT_EQ(listed[limit],
              deepestIndent + "v" + std::to_string(limit + 1) + " " + std::to_string(limit + 1) + ",0 10x10");
    EXPECT_EQ(listed[limit + 1], deepestIndent + "[" + std::to_string(limit + 1) + "] v" +
                                     std::to_string(limit + 2) + " " + std::to_string(limit + 2) +
                                     ",0 10x10");
    // Lines stop growing with depth: the listing grows with the number of views.
    const auto longest = std::max_element(listed.begin(), listed.end(),
                                          [](const auto& a, const auto& b) { return a.size() < b.size(); });
    EXPECT_LT(longest->size(), static_cast<std::size_t>(limit) * 2 + 40);
}

struct ReportCase {
    const char* name;
    int plainDepth;      // a chain of plain views, on screen and in the screenshot
    int protectedDepth;  // a chain inside a capture-protected container, on screen only
    std::size_t maxBytes;
    bool displayCut;
    bool screenshotCut;
};

class CaptureReportLimit : public ::testing::TestWithParam<ReportCase> {};

// Both listings of the report: their lines, and how many lines the notes say were left out.
struct Section {
    std::vector<std::string> lines;
    std::size_t leftOut = 0;
};

Section section(const std::vector<std::string>& report, const std::string& title, const std::string& next) {
    Section out;
    auto begin = std::find(report.begin(), report.end(), title);
    EXPECT_NE(begin, report.end()) << title;
    auto end = next.empty() ? report.end() : std::find(begin, report.end(), next);
    for (auto it = begin == report.end() ? end : begin + 1; it != end; ++it) {
        if (it->starts_with("... ")) {
            out.leftOut = std::stoul(it->substr(4));
        } else {
            out.lines.push_back(*it);
        }
    }
    return out;
}

TEST_P(CaptureReportLimit, StaysWithinTheLimitAndSaysWhatItLeftOut) {
    const auto& param = GetParam();
    auto window = std::make_shared<UIWindow>(Rect{{0, 0}, {400, 800}});
    window->setAccessibilityIdentifier("window");
    window->makeKeyAndVisible();
    chainUnder(window, param.plainDepth, "p");
    auto vault = std::make_shared<CaptureProtectedView>(Rect{{0, 0}, {100, 100}});
    vault->setAccessibilityIdentifier("vault");
    window->addSubview(vault);
    chainUnder(vault, param.protectedDepth, "s");

    const std::string report = WindowServer::captureReport(*window, param.maxBytes);
    EXPECT_LE(report.size(), param.maxBytes);
    const auto all = lines(report);
    const Section display = section(all, "on screen:", "screenshot:");
    const Section shot = section(all, "screenshot:", "");
    // Every named view is either listed or counted as left out: window, chain, vault (and its chain).
    EXPECT_EQ(display.lines.size() + display.leftOut,
              static_cast<std::size_t>(2 + param.plainDepth + param.protectedDepth));
    EXPECT_EQ(shot.lines.size() + shot.leftOut, static_cast<std::size_t>(2 + param.plainDepth));
    EXPECT_EQ(display.leftOut > 0, param.displayCut);
    EXPECT_EQ(shot.leftOut > 0, param.screenshotCut);
    if (param.displayCut || param.screenshotCut) {
        EXPECT_THAT(report, HasSubstr("left out: the answer holds at most " + std::to_string(param.maxBytes) +
                                      " bytes"));
    }
    // What is listed is the front of each listing, whole lines only.
    const auto full = lines(WindowServer::describe(WindowServer::onScreenContents(*window)));
    ASSERT_LE(display.lines.size(), full.size());
    EXPECT_TRUE(std::equal(display.lines.begin(), display.lines.end(), full.begin()));
}

INSTANTIATE_TEST_SUITE_P(
    WindowServer, CaptureReportLimit,
    ::testing::Values(ReportCase{"FitsWhole", 30, 30, control::maxControlAnswerTextBytes, false, false},
                      // The screenshot leaves the protected chain out, so it fits while the display is cut.
                      ReportCase{"OnlyTheDisplayIsCut", 20, 60'000, control::maxControlAnswerTextBytes, true,
                                 false},
                      ReportCase{"BothAreCut", 60'000, 0, control::maxControlAnswerTextBytes, true, true},
                      ReportCase{"ASmallLimit", 50, 0, 1'000, true, true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
