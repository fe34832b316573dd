/*
 * Tests the runners a dispatch::ThreadHost provides. The main queue runs tasks on whichever thread
 * calls run or runFor, here the test thread. Serial queues share a pool of serial-queue threads,
 * the JavaScript thread is a single thread of its own, and the cooperative pool runs tasks and
 * Async coroutines concurrently. Most tests use a fixture host with three serial-queue and three
 * cooperative threads. Separate tests build their own hosts to measure idle thread cost and to
 * check that shutDown destroys queued tasks unrun and refuses later posts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/thread_host.hpp"
#include "tests/support/thread_activity.hpp"

namespace {

using namespace std::chrono_literals;

class Queues : public ::testing::Test {
protected:
    dispatch::ThreadHost host_{{.serialQueueThreads = 3, .cooperativeThreads = 3}};

    // Runs the main queue until `done` says so, for at most two seconds.
    template <typename Done>
    bool runMainUntil(Done done) {
        // Runs the main queue in 5 ms stretches on the calling thread and checks done between
        // them; it returns false once 10 s have passed.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            host_.mainQueue().runFor(5ms);
        }
        return true;
    }
};

TEST_F(Queues, MainQueueRunsTasksInOrderOnTheMainThreadUntilQuit) {
    std::vector<int> order;
    auto& main = host_.mainQueue();
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) {
            // The tasks are posted from another thread but run on the test thread, the one inside
            // main.run(), in the order they were posted.
            EXPECT_TRUE(main.post([&order, &main, i] {
                EXPECT_TRUE(main.runsTasksOnCurrentThread());
                order.push_back(i);
            }));
        }
        // The last task quits with 7, which becomes run()'s result.
        EXPECT_TRUE(main.post([&main] { main.quit(7); }));
    });
    EXPECT_EQ(main.run(), 7);
    poster.join();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(order[i], i);
    }
    // The test thread stays the main queue's thread after run() returns.
    EXPECT_TRUE(main.runsTasksOnCurrentThread());
}

TEST_F(Queues, QuitBeforeTheMainLoopStartsEndsItsNextRun) {
    // The quit comes from another thread before run starts, and run returns its code 3 at once.
    std::thread([&] { host_.mainQueue().quit(3); }).join();
    EXPECT_EQ(host_.mainQueue().run(), 3);
    // The quit is used up: a later stretch runs until its own end.
    EXPECT_FALSE(host_.mainQueue().runFor(5ms));
}

TEST_F(Queues, DelayedTasksWaitTheirDelayAndRunAfterDueTasks) {
    auto& main = host_.mainQueue();
    std::vector<std::string> order;
    auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration waited{};
    // The delayed task is posted first, but the plain one still runs before it.
    EXPECT_TRUE(main.postDelayed(
        [&] {
            waited = std::chrono::steady_clock::now() - start;
            order.push_back("delayed");
        },
        30ms));
    EXPECT_TRUE(main.post([&] { order.push_back("now"); }));
    ASSERT_TRUE(runMainUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"now", "delayed"}));
    // waited is measured from before the post, so it must cover at least the 30 ms delay.
    EXPECT_GE(waited, 30ms);
}

TEST_F(Queues, SerialQueueRunsOneTaskAtATimeInOrderNeverOnTheMainThread) {
    auto queue = host_.makeSerialQueue("test.serial");
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false}, onMain{false};
    std::vector<int> order;
    std::promise<void> done;
    constexpr int kTasks = 500;
    std::vector<std::thread> posters;
    std::mutex postMutex;  // keeps each poster's numbers in global order
    int next = 0;
    for (int t = 0; t < 4; ++t) {
        // Each of four posters holds the lock while it takes a number and posts it, so queue order
        // equals number order, 0 to 499.
        posters.emplace_back([&] {
            for (int i = 0; i < kTasks / 4; ++i) {
                std::lock_guard lock(postMutex);
                int n = next++;
                EXPECT_TRUE(queue->post([&, n] {
                    // running goes above 0 only if two tasks overlap.
                    if (running.fetch_add(1) != 0)
                        overlapped = true;
                    if (host_.mainQueue().runsTasksOnCurrentThread())
                        onMain = true;
                    EXPECT_TRUE(queue->runsTasksOnCurrentThread());
                    order.push_back(n);
                    running.fetch_sub(1);
                    // The last number is posted last, so on a serial queue its run means all 500
                    // have run.
                    if (n == kTasks - 1)
                        done.set_value();
                }));
            }
        });
    }
    for (auto& p : posters) p.join();
    ASSERT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(onMain);
    // The test thread is not the queue's thread.
    EXPECT_FALSE(queue->runsTasksOnCurrentThread());
    for (int i = 0; i < kTasks; ++i) EXPECT_EQ(order[i], i);
}

TEST_F(Queues, TwoSerialQueuesRunConcurrently) {
    auto a = host_.makeSerialQueue("a");
    auto b = host_.makeSerialQueue("b");
    std::promise<void> aStarted, bRan;
    auto bRanFuture = bRan.get_future();
    std::promise<bool> aSawB;
    // a's task waits for b's to run, which is only possible if b gets a second thread while a
    // holds the first.
    EXPECT_TRUE(a->post([&] {
        aStarted.set_value();
        aSawB.set_value(bRanFuture.wait_for(10s) == std::future_status::ready);
    }));
    aStarted.get_future().wait();
    EXPECT_TRUE(b->post([&] { bRan.set_value(); }));
    EXPECT_TRUE(aSawB.get_future().get());
}

TEST_F(Queues, AfterAnIdleSpellATaskHeldUpBehindALongOneStillGetsAThread) {
    auto a = host_.makeSerialQueue("a");
    auto b = host_.makeSerialQueue("b");
    // Three rounds, each starting after a 100 ms idle spell.
    for (int round = 0; round < 3; ++round) {
        // Long enough for the pool's threads to stop looking for work and sleep.
        std::this_thread::sleep_for(100ms);
        // Posted back to back: b's task comes while a's may just have started on the one awake thread,
        // too soon for its poster to see every thread busy.
        std::promise<void> bRan;
        std::promise<bool> aSawB;
        EXPECT_TRUE(a->post([&, bRanFuture = bRan.get_future()]() mutable {
            aSawB.set_value(bRanFuture.wait_for(10s) == std::future_status::ready);
        }));
        EXPECT_TRUE(b->post([&] { bRan.set_value(); }));
        EXPECT_TRUE(aSawB.get_future().get()) << "round " << round;
    }
}

TEST(QueueIdleCost, AfterABurstTheSerialQueueThreadsSleepUntilTheNextTask) {
    // Four serial-queue threads, one per queue in the burst below.
    dispatch::ThreadHost host({.serialQueueThreads = 4, .cooperativeThreads = 1});
    // A burst that wakes every pool thread: four queues, each holding its thread for a while.
    std::vector<std::shared_ptr<dispatch::SerialQueue>> queues;
    std::atomic<int> done{0};
    for (int q = 0; q < 4; ++q) {
        queues.push_back(host.makeSerialQueue("burst"));
        for (int i = 0; i < 50; ++i) {
            // Four queues of fifty 200 µs tasks make 200 tasks in all, which is the count awaited
            // below.
            EXPECT_TRUE(queues.back()->post([&done] {
                std::this_thread::sleep_for(200us);
                ++done;
            }));
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (done.load() < 200 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(done.load(), 200);

    // After 200 ms to settle, the cost of the four threads named "tarn.serial" is sampled, then
    // again after one idle second. The difference must stay within 20 context switches and 5
    // ticks.
    std::this_thread::sleep_for(200ms);
    const auto before = tarn::testing::threadCosts(::getpid(), "tarn.serial");
    ASSERT_EQ(before.size(), 4u);
    std::this_thread::sleep_for(1s);
    const auto cost =
        tarn::testing::costBetween(before, tarn::testing::threadCosts(::getpid(), "tarn.serial"));
    // A thread that looked for work every two milliseconds would switch about 500 times a second.
    EXPECT_LE(cost.contextSwitches, 20);
    EXPECT_LE(cost.ticks, 5);

    std::promise<void> ran;
    // A queue whose thread has gone to sleep still runs a new task.
    EXPECT_TRUE(queues[0]->post([&] { ran.set_value(); }));
    EXPECT_EQ(ran.get_future().wait_for(10s), std::future_status::ready);
}

TEST_F(Queues, SerialQueueDelayedTaskKeepsTheQueueSerial) {
    auto queue = host_.makeSerialQueue("delayed");
    std::promise<bool> ran;
    // A delayed task on a serial queue also runs on that queue's thread.
    EXPECT_TRUE(queue->postDelayed([&] { ran.set_value(queue->runsTasksOnCurrentThread()); }, 10ms));
    auto f = ran.get_future();
    ASSERT_EQ(f.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(f.get());
}

TEST_F(Queues, JavaScriptThreadIsOneThreadOfItsOwn) {
    // Plain and delayed posts both run on the same thread, which is not the test thread.
    auto js = host_.javaScriptThread();
    std::promise<std::thread::id> first, second;
    EXPECT_TRUE(js->post([&] { first.set_value(std::this_thread::get_id()); }));
    EXPECT_TRUE(js->postDelayed([&] { second.set_value(std::this_thread::get_id()); }, 5ms));
    auto a = first.get_future().get();
    auto b = second.get_future().get();
    EXPECT_EQ(a, b);
    EXPECT_NE(a, std::this_thread::get_id());
}

TEST_F(Queues, CooperativePoolRunsTasksConcurrently) {
    auto& pool = host_.cooperativePool();
    struct Shared {
        std::atomic<int> arrived{0};
        std::atomic<bool> onPool{true};
        std::promise<void> all;
    };
    // The state is held by shared_ptr and each task keeps a copy, so a task still spinning after
    // the test returns does not touch freed memory.
    auto shared = std::make_shared<Shared>();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pool.post([shared, &pool] {
            if (!pool.runsTasksOnCurrentThread())
                shared->onPool = false;
            // Each task waits for the others: only possible when they run at once.
            if (shared->arrived.fetch_add(1) == 2)
                shared->all.set_value();
            // Each task spins until all three have arrived. With fewer than three threads, the
            // third could only start after the first ones gave up at 10 s, and the test's own 10 s
            // wait would fail first.
            auto deadline = std::chrono::steady_clock::now() + 10s;
            while (shared->arrived.load() < 3 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::yield();
            }
        }));
    }
    EXPECT_EQ(shared->all.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(shared->onPool.load());
    EXPECT_FALSE(pool.runsTasksOnCurrentThread());
}

TEST_F(Queues, CoroutineTaskSleepsAndHopsBetweenRunners) {
    auto queue = host_.makeSerialQueue("coroutine");
    std::promise<std::vector<bool>> seen;
    // The coroutine takes the pool, queue and promise as parameters, not captures. A capturing
    // lambda's state would die with the temporary lambda while the coroutine is suspended.
    host_.cooperativePool().spawn([](dispatch::CooperativePool& pool, dispatch::SerialQueue& serial,
                                     std::promise<std::vector<bool>>& out) -> dispatch::Async<void> {
        std::vector<bool> where;
        where.push_back(pool.runsTasksOnCurrentThread());
        // After sleeping, the coroutine resumes on the pool; resumeOn then moves its rest onto the
        // serial queue.
        co_await dispatch::CooperativePool::sleepFor(5ms);
        where.push_back(pool.runsTasksOnCurrentThread());
        co_await dispatch::resumeOn(serial);
        where.push_back(serial.runsTasksOnCurrentThread());
        out.set_value(where);
    }(host_.cooperativePool(), *queue, seen));
    auto f = seen.get_future();
    ASSERT_EQ(f.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(f.get(), (std::vector<bool>{true, true, true}));
}

TEST_F(Queues, CoroutineExceptionEndsOnlyThatTask) {
    std::promise<void> after;
    // The coroutine throws on its first run; the pool must go on to run the next posted task.
    host_.cooperativePool().spawn([]() -> dispatch::Async<void> {
        throw std::runtime_error("expected in this test");
        co_return;
    }());
    EXPECT_TRUE(host_.cooperativePool().post([&] { after.set_value(); }));
    EXPECT_EQ(after.get_future().wait_for(10s), std::future_status::ready);
}

TEST(QueueShutDown, QueuedTasksAreDestroyedUnrunAndLatePostsAreDropped) {
    auto token = std::make_shared<int>(0);
    std::shared_ptr<dispatch::SerialQueue> queue;
    std::atomic<int> ran{0};
    {
        // A single serial-queue thread, which the first task below occupies until release.
        dispatch::ThreadHost host({.serialQueueThreads = 1, .cooperativeThreads = 1});
        queue = host.makeSerialQueue("late");
        std::promise<void> blocked, release;
        auto releaseFuture = release.get_future().share();
        EXPECT_TRUE(queue->post([&, releaseFuture] {
            blocked.set_value();
            releaseFuture.wait();
        }));
        blocked.get_future().wait();
        // Each of these tasks holds a copy of token; if any were run or kept alive, ran or the use
        // count would show it.
        EXPECT_TRUE(queue->post([token, &ran] { ++ran; }));
        EXPECT_TRUE(queue->postDelayed([token, &ran] { ++ran; }, 1h));
        EXPECT_TRUE(host.javaScriptThread()->postDelayed([token, &ran] { ++ran; }, 1h));
        // The main queue is never run here, so this task can only be destroyed at shutdown.
        EXPECT_TRUE(host.mainQueue().post([token, &ran] { ++ran; }));
        // The blocked task ends only once the pool has stopped, so the queued ones can never start.
        std::thread releaser([&] {
            while (!queue->isShutDown()) std::this_thread::yield();
            release.set_value();
        });
        host.shutDown();
        releaser.join();
    }
    EXPECT_FALSE(queue->post([token, &ran] { ++ran; }));
    // The queue outlives its host; releasing it after shutdown must not run or keep anything.
    queue.reset();
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(token.use_count(), 1);
}

// Whoever posts learns whether the task can still run: a runner that has stopped answers false and
// destroys the task at once.
TEST(QueueShutDown, PostsAnswerWhetherTheTaskWillRun) {
    using RunnerOf = std::function<dispatch::TaskRunnerRef(dispatch::ThreadHost&)>;
    // Three runner kinds, each given a fresh host: a serial queue, the JavaScript thread and the
    // cooperative pool.
    const std::pair<const char*, RunnerOf> cases[] = {
        {"serial queue",
         [](dispatch::ThreadHost& host) -> dispatch::TaskRunnerRef { return host.makeSerialQueue("late"); }},
        {"JavaScript thread",
         [](dispatch::ThreadHost& host) -> dispatch::TaskRunnerRef { return host.javaScriptThread(); }},
        {"cooperative pool",
         [](dispatch::ThreadHost& host) -> dispatch::TaskRunnerRef { return host.cooperativePoolRef(); }},
    };
    for (const auto& [name, runnerOf] : cases) {
        SCOPED_TRACE(name);
        dispatch::ThreadHost host({.serialQueueThreads = 1, .cooperativeThreads = 1});
        const dispatch::TaskRunnerRef runner = runnerOf(host);
        std::promise<void> ran, ranDelayed;
        // Before shutdown, both plain and delayed posts return true and run.
        EXPECT_TRUE(runner->post([&] { ran.set_value(); }));
        EXPECT_TRUE(runner->postDelayed([&] { ranDelayed.set_value(); }, 1ms));
        EXPECT_EQ(ran.get_future().wait_for(10s), std::future_status::ready);
        EXPECT_EQ(ranDelayed.get_future().wait_for(10s), std::future_status::ready);

        host.shutDown();
        auto token = std::make_shared<int>(0);
        EXPECT_FALSE(runner->post([token] {}));
        EXPECT_FALSE(runner->postDelayed([token] {}, 1ms));
        // After shutDown, both kinds of post return false, and the use count shows the refused
        // task was not kept.
        EXPECT_EQ(token.use_count(), 1) << "a refused task is destroyed at once";
    }
}

}  // namespace
