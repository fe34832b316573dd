// The main screen's captured flag: a change posts the capture-change notification on the runner.
#include "platform/uikit/screen.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <thread>

#include "platform/uikit/notification_center.hpp"

namespace {

using uikit::NSNotificationCenter;
using uikit::UIScreen;

// Keeps posted tasks until the test runs them.
class HeldRunner final : public dispatch::TaskRunner {
public:
    // The task is only queued, and post answers success without running it, so a test can check
    // that nothing was delivered before runAll.
    bool post(dispatch::Task task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        return true;
    }
    // The delay is ignored: a delayed task joins the same queue and runs on the next runAll.
    bool postDelayed(dispatch::Task task, std::chrono::milliseconds) override { return post(std::move(task)); }
    bool runsTasksOnCurrentThread() const override { return false; }
    // The queue is swapped out under the lock and run unlocked, so a task that posts again lands
    // in the fresh queue for the next call instead of blocking on mutex_. The count returned is
    // how many ran, e.g. 1 after one change and 0 after none.
    std::size_t runAll() {
        std::deque<dispatch::Task> tasks;
        {
            std::lock_guard lock(mutex_);
            tasks.swap(tasks_);
        }
        for (auto& task : tasks) std::move(task)();
        return tasks.size();
    }

private:
    // Guards tasks_, since post is called from four threads at once in the multi-thread test.
    std::mutex mutex_;
    std::deque<dispatch::Task> tasks_;
};

class CapturedFlag : public ::testing::Test {
protected:
    // The shared main screen is reset first, so every test starts with captured false. The
    // observer records isCaptured as read at delivery, which shows both whether and when a
    // notification arrived.
    CapturedFlag() {
        UIScreen::mainScreen().reset();
        NSNotificationCenter::defaultCenter().addObserver(
            this, [this](const uikit::NSNotification&) { seen.push_back(UIScreen::mainScreen().isCaptured()); },
            std::string(uikit::UIScreenCapturedDidChangeNotification));
    }
    // The observer is removed before the fixture goes, since its lambda captures this. The runner
    // is cleared and the screen reset so later tests see a fresh main screen.
    ~CapturedFlag() override {
        NSNotificationCenter::defaultCenter().removeObserver(this);
        UIScreen::mainScreen().setNotificationRunner(nullptr);
        UIScreen::mainScreen().reset();
    }
    std::vector<bool> seen;
};

TEST_F(CapturedFlag, EachChangeIsPostedOnTheRunnerAndAnUnchangedValuePostsNothing) {
    auto runner = std::make_shared<HeldRunner>();
    UIScreen::mainScreen().setNotificationRunner(runner);
    // Setting the value the flag already has posts nothing, so runAll runs 0 tasks.
    UIScreen::mainScreen().setCaptured(false);  // already false
    EXPECT_EQ(runner->runAll(), 0u);

    UIScreen::mainScreen().setCaptured(true);
    // The notification is held in the runner, so the observer has not run yet.
    EXPECT_TRUE(seen.empty());  // not before the runner runs it
    EXPECT_EQ(runner->runAll(), 1u);
    EXPECT_EQ(seen, std::vector<bool>{true});

    UIScreen::mainScreen().setCaptured(true);
    EXPECT_EQ(runner->runAll(), 0u);
    UIScreen::mainScreen().setCaptured(false);
    EXPECT_EQ(runner->runAll(), 1u);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// Four threads all set true from false, but only one of them makes a change, so exactly one task
// is posted.
TEST_F(CapturedFlag, ChangesFromSeveralThreadsPostOncePerChange) {
    auto runner = std::make_shared<HeldRunner>();
    UIScreen::mainScreen().setNotificationRunner(runner);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back([] { UIScreen::mainScreen().setCaptured(true); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(runner->runAll(), 1u);
}

// With no runner set, the notification is delivered at once on the calling thread.
TEST_F(CapturedFlag, WithoutARunnerTheChangeIsPostedOnTheCaller) {
    UIScreen::mainScreen().setCaptured(true);
    EXPECT_EQ(seen, std::vector<bool>{true});
}

// The screen does not keep the runner alive: once the test's only shared_ptr is released the
// weak_ptr expires, and a change then falls back to posting on the caller.
TEST_F(CapturedFlag, ARunnerThatIsGoneIsNotKeptAlive) {
    auto runner = std::make_shared<HeldRunner>();
    UIScreen::mainScreen().setNotificationRunner(runner);
    std::weak_ptr<HeldRunner> weak = runner;
    runner.reset();
    EXPECT_TRUE(weak.expired());
    UIScreen::mainScreen().setCaptured(true);  // posted on the caller instead
    EXPECT_EQ(seen, std::vector<bool>{true});
}

// reset clears the flag without posting, and the runner stays set.
TEST_F(CapturedFlag, ResetPostsNothing) {
    auto runner = std::make_shared<HeldRunner>();
    UIScreen::mainScreen().setNotificationRunner(runner);
    UIScreen::mainScreen().setCaptured(true);
    runner->runAll();
    UIScreen::mainScreen().reset();
    EXPECT_FALSE(UIScreen::mainScreen().isCaptured());
    EXPECT_EQ(runner->runAll(), 0u);
    EXPECT_EQ(UIScreen::mainScreen().notificationRunner(), runner);
}

}  // namespace
