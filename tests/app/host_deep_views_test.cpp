// A script that nests its views 60,000 deep, through a real tarn-host: the chain is built, listed in a
// screenshot answer cut to the client's limit, torn down by the script, and freed at exit, and the
// host neither crashes nor stalls.
#include <gmock/gmock.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "platform/control/control_socket.hpp"
#include "tests/app/host_process.hpp"
#include "tests/app/host_run.hpp"

namespace {

using namespace tarn::testing;
using ::testing::HasSubstr;
using ::testing::Not;

// Builds the chain when the root component runs; "tarn://teardown" removes it.
constexpr const char* kChainBundle = R"(
    let first = 0;
    AppRegistry.registerComponent('Tarn', () => (props, { rootTag }) => {
        let parent = rootTag;
        for (let i = 0; i < 60000; ++i) {
            const view = UIManager.createView('View');
            UIManager.addChild(parent, view);
            if (first === 0) first = view;
            parent = view;
        }
        console.log('chain of 60000 built under ' + rootTag + ', first view ' + first + ', last ' + parent);
    });
    Linking.addEventListener('url', ({ url }) => {
        if (url !== 'tarn://teardown') return;
        UIManager.removeView(first);
        console.log('teardown asked');
    });
)";

std::size_t longestLine(const std::string& text) {
    std::istringstream in(text);
    std::size_t longest = 0;
    for (std::string line; std::getline(in, line);)
        longest = std::max(longest, line.size());
    return longest;
}

TEST_F(TarnHost, ADeepChainLeftInPlaceIsFreedWhenTheHostExits) {
    writeBundle(kChainBundle);
    HostRun run = runHost();
    EXPECT_EQ(run.status, 0) << run.output.substr(0, 2000);
    EXPECT_THAT(run.output, HasSubstr("chain of 60000 built"));
}

TEST(TarnHostDeepViews, ADeepChainIsScreenshottedWithinTheLimitAndTornDown) {
    HostProcess host("host-deep-views", kChainBundle);
    ASSERT_TRUE(host.waitForLog("chain of 60000 built")) << host.log().substr(0, 2000);

    HostRun shot = host.send("screenshot");
    ASSERT_EQ(shot.status, 0) << shot.output.substr(0, 2000);
    EXPECT_LE(shot.output.size(), control::maxControlAnswerTextBytes + 1);  // the answer and a newline
    EXPECT_THAT(shot.output, HasSubstr("on screen:\n"));
    EXPECT_THAT(shot.output, HasSubstr("screenshot:\n"));
    EXPECT_THAT(shot.output, HasSubstr("more lines left out: the answer holds at most"));
    EXPECT_THAT(shot.output, HasSubstr("  [21] View#"));
    // A line does not grow with its depth.
    EXPECT_LT(longestLine(shot.output), 120u);

    HostRun teardown = host.send("open-url tarn://teardown");
    EXPECT_EQ(teardown.status, 0) << teardown.output;
    ASSERT_TRUE(host.waitForLog("teardown asked"));
    // Asked after the removal was queued on the main queue, so it sees the tree without the chain.
    HostRun after = host.send("screenshot");
    ASSERT_EQ(after.status, 0) << after.output.substr(0, 2000);
    EXPECT_THAT(after.output, Not(HasSubstr(" View#")));
    EXPECT_THAT(after.output, Not(HasSubstr("left out")));
    EXPECT_THAT(after.output, HasSubstr("on screen:\nRootView#"));

    EXPECT_EQ(host.terminate(), 128 + SIGTERM) << host.log().substr(0, 2000);
}

}  // namespace
