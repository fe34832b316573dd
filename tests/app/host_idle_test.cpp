// An idle host sleeps: a real tarn-host on the shipped bundle, with nothing happening, costs next to
// no CPU time and few context switches across all its threads. The limits are generous counts; the
// figures measured by hand are in the benchmarks document.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/app/host_process.hpp"
#include "tests/support/thread_activity.hpp"

namespace {

using namespace tarn::testing;

TEST(TarnHostIdle, AnIdleHostBlocksInEveryThread) {
    HostProcess host("host-idle");
    ASSERT_TRUE(host.waitForLog("Tarn: root component running")) << host.log();
    // Past start-up and past the spell in which the queues still look for work.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto before = tarn::testing::threadCosts(host.pid());
    ASSERT_GE(before.size(), 4u);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const auto cost = tarn::testing::costBetween(before, tarn::testing::threadCosts(host.pid()));
    // Threads that woke every two milliseconds would switch about 4,500 times in these 3 seconds.
    EXPECT_LE(cost.contextSwitches, 300);
    EXPECT_LE(cost.ticks, 10);
    EXPECT_EQ(host.terminate(), 128 + SIGTERM) << host.log();
}

}  // namespace
