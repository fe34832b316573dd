/*
 * Checks the notification center's observer registrations. Each registration runs once per post of
 * its name, and one removeObserver call drops every registration of that observer. An action may
 * remove its own observer while it is being delivered. Once removeObserver returns, no action runs
 * even while another thread keeps posting.
 */
#include "platform/uikit/notification_center.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace uikit {
namespace {

TEST(NotificationCenter, CallsEachRegistrationOnceAndRemovesThemAllAtOnce) {
    NSNotificationCenter center;
    int calls = 0;
    int observer = 0;
    center.addObserver(&observer, [&](const NSNotification&) { ++calls; }, "changed");
    // The same observer registered twice for one name runs twice, so a single post adds 2.
    center.addObserver(&observer, [&](const NSNotification&) { ++calls; }, "changed");
    center.addObserver(&observer, [&](const NSNotification&) { calls += 100; }, "other");

    center.postNotificationName("changed");
    EXPECT_EQ(calls, 2);

    // One call removes all three registrations, including the one for other, so neither later post
    // counts.
    center.removeObserver(&observer);
    center.postNotificationName("changed");
    center.postNotificationName("other");
    EXPECT_EQ(calls, 2);
    center.removeObserver(&observer);  // nothing left: harmless
}

TEST(NotificationCenter, AnActionMayRemoveItsOwnObserver) {
    NSNotificationCenter center;
    int observer = 0;
    int calls = 0;
    center.addObserver(&observer, [&](const NSNotification&) {
        ++calls;
        // Removing the observer during delivery keeps the second post from reaching the action.
        center.removeObserver(&observer);
    }, "changed");
    center.postNotificationName("changed");
    center.postNotificationName("changed");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, NoActionRunsAfterRemoveReturnsWhileAnotherThreadPosts) {
    NSNotificationCenter center;
    // Many rounds give the race between posting and removing more chances to occur.
    for (int round = 0; round < 200; ++round) {
        // Each round gives the action a fresh counter that is freed when the round ends, so an
        // action still running after that would touch freed memory.
        auto alive = std::make_unique<std::atomic<int>>(0);
        int observer = 0;
        std::atomic<bool> afterRemove{false};
        std::atomic<bool> calledAfterRemove{false};
        center.addObserver(&observer, [&, counter = alive.get()](const NSNotification&) {
            if (afterRemove) {
                calledAfterRemove = true;
            }
            ++*counter;
        }, "changed");
        std::thread poster([&] {
            for (int i = 0; i < 50; ++i) {
                center.postNotificationName("changed");
            }
        });
        // afterRemove is set only once removeObserver has returned, so any action that sees it ran
        // after removal completed, which the assertion forbids.
        center.removeObserver(&observer);
        afterRemove = true;
        poster.join();
        ASSERT_FALSE(calledAfterRemove) << "round " << round;
    }
}

}  // namespace
}  // namespace uikit
