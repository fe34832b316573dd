// The store shared between processes and threads: a second process sees what the first wrote,
// a process killed in the middle of writing leaves every activity whole, writers on several
// threads and connections wait for each other instead of failing or mixing their changes, and a
// write lock held elsewhere hides no activity while the writes it blocks fail and change nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <latch>
#include <set>
#include <thread>

#include "platform/activitykit/activity.hpp"
#include "tests/support/busy_store.hpp"
#include "tests/platform/activitykit/test_attributes.hpp"
#include "tests/support/log_capture.hpp"

namespace activitykit {
namespace {

using namespace tarn::testing;
using Timer = Activity<TimerAttributes>;
using State = TimerAttributes::ContentState;

constexpr int kChildTimeoutMs = 60'000;

// A content whose three parts all derive from `k`, so a half-written change shows.
ActivityContent<State> whole(int k) {
    return {State{"k=" + std::to_string(k) + ";" + std::string(3000, static_cast<char>('a' + k % 26))},
            foundation::Date(static_cast<double>(k)), static_cast<double>(k)};
}

// The k of a whole content, or -1 when its parts disagree.
int wholeNumber(const ActivityContent<State>& content) {
    const auto& data = content.state.data;
    const auto semicolon = data.find(';');
    if (data.rfind("k=", 0) != 0 || semicolon == std::string::npos) {
        return -1;
    }
    const int k = std::stoi(data.substr(2, semicolon - 2));
    const bool agrees = data.size() == semicolon + 1 + 3000 &&
                        data.find_first_not_of(static_cast<char>('a' + k % 26), semicolon + 1) == std::string::npos &&
                        content.staleDate && content.staleDate->timeIntervalSince1970() == k &&
                        content.relevanceScore == k;
    return agrees ? k : -1;
}

// Waits for the child to end, at most kChildTimeoutMs; answers its exit status, or -1 after a kill.
int waitForChild(pid_t pid) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    pollfd ready{pidfd, POLLIN, 0};
    const bool ended = pidfd >= 0 && ::poll(&ready, 1, kChildTimeoutMs) == 1;
    if (pidfd >= 0) {
        ::close(pidfd);
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `body` in a forked child process; its answer is the child's exit status.
pid_t startChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        ::_exit(code);
    }
    return pid;
}

std::string integrityCheck(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return verdict;
}

using SharedStore = ActivityHomeTest;

TEST_F(SharedStore, AnActivityOutlivesTheProcessThatStartedIt) {
    Timer::activities();  // the parent's connection is open when it forks
    const pid_t child = startChild([] {
        Timer::request(TimerAttributes{"from the child"}, whole(7));
        return 0;
    });
    ASSERT_EQ(waitForChild(child), 0);
    const auto listed = Timer::activities();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].attributes().name, "from the child");
    EXPECT_EQ(wholeNumber(listed[0].content()), 7);
}

TEST_F(SharedStore, ASecondProcessSeesAndChangesWhatTheFirstWrote) {
    const auto started = Timer::request(TimerAttributes{}, whole(1));
    const pid_t child = startChild([id = started.id()] {
        auto listed = Timer::activities();
        if (listed.size() != 1 || listed[0].id() != id || wholeNumber(listed[0].content()) != 1) {
            return 1;
        }
        return listed[0].update(whole(2), AlertConfiguration{"title", "body", AlertSound()}) ? 0 : 2;
    });
    ASSERT_EQ(waitForChild(child), 0);
    const auto listed = Timer::activities();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(wholeNumber(listed[0].content()), 2);
    ASSERT_TRUE(listed[0].alertConfiguration());
    EXPECT_EQ(listed[0].alertConfiguration()->title, "title");
}

// The child requests, updates and ends activities without pause and reports each commit on a pipe;
// the parent kills it after a given number of commits, at whatever point of a write it is in.
TEST_F(SharedStore, AKillDuringWritesLeavesEveryActivityWhole) {
    for (const int commitsBeforeKill : {1, 9, 40, 111}) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = startChild([&] {
            ::close(pipeEnds[0]);
            const auto committed = [&] { return ::write(pipeEnds[1], "c", 1) == 1; };
            for (auto& left : Timer::activities()) {
                if (!left.end(std::nullopt, ActivityUIDismissalPolicy::immediate))
                    return 1;
            }
            std::deque<Timer> running;
            for (int k = 0;; ++k) {
                if (running.size() == 4) {
                    const auto ended = running.front().end(
                        k % 2 ? std::optional(whole(k)) : std::nullopt,
                        k % 3 ? ActivityUIDismissalPolicy::immediate : ActivityUIDismissalPolicy::standard);
                    running.pop_front();
                    if (!ended || !committed())
                        return 1;
                }
                running.push_back(Timer::request(TimerAttributes{std::to_string(k)}, whole(k)));
                if (!committed()) return 1;
                if (!running.back().update(whole(k + 1)) || !committed())
                    return 1;
            }
        });
        ::close(pipeEnds[1]);
        int seen = 0;
        pollfd readable{pipeEnds[0], POLLIN, 0};
        char byte;
        while (seen < commitsBeforeKill && ::poll(&readable, 1, kChildTimeoutMs) == 1 &&
               ::read(pipeEnds[0], &byte, 1) == 1) {
            ++seen;
        }
        ::kill(child, SIGKILL);
        waitForChild(child);
        ::close(pipeEnds[0]);
        ASSERT_EQ(seen, commitsBeforeKill) << "the writer stopped early";

        EXPECT_EQ(integrityCheck(storeFile()), "ok");
        tarn::testing::LogCapture capture;
        const auto listed = Timer::activities();
        EXPECT_THAT(capture.lines(), ::testing::IsEmpty()) << "nothing was skipped";
        EXPECT_FALSE(listed.empty());
        for (const auto& activity : listed) {
            EXPECT_GE(wholeNumber(activity.content()), 0) << activity.contentState().data.substr(0, 20);
        }
    }
}

TEST_F(SharedStore, UpdatesFromSeveralThreadsAndConnectionsAllLandWhole) {
    const auto started = Timer::request(TimerAttributes{}, whole(0));
    constexpr int kThreads = 6;
    constexpr int kUpdatesPerThread = 40;
    std::atomic<int> applied{0};
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Even threads share the process's connection through Activity; odd ones open their own,
            // as another process would.
            std::shared_ptr<ActivityStore> own;
            if (t % 2) {
                auto opened = ActivityStore::open(storeFile());
                ASSERT_TRUE(opened) << opened.error().message;
                own = opened.value();
            }
            auto handle = started;
            start.arrive_and_wait();
            for (int i = 1; i <= kUpdatesPerThread; ++i) {
                const int k = t * 1000 + i;
                if (own) {
                    const auto content = whole(k);
                    const auto outcome = own->update(
                        handle.id(), StoredContent{content.state.encodeJSON(), k * 1.0, k * 1.0}, std::nullopt);
                    ASSERT_TRUE(outcome) << outcome.error().message;
                    applied += outcome.value() == ChangeOutcome::applied;
                } else {
                    const auto stored = handle.update(whole(k));
                    ASSERT_TRUE(stored) << stored.error().message;
                    applied += handle.contentState().data == whole(k).state.data;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(applied.load(), kThreads * kUpdatesPerThread);
    const auto listed = Timer::activities();
    ASSERT_EQ(listed.size(), 1u);
    const int last = wholeNumber(listed[0].content());
    EXPECT_EQ(last % 1000, kUpdatesPerThread) << "the final content is the last of one thread, whole";
    EXPECT_EQ(integrityCheck(storeFile()), "ok");
}

TEST_F(SharedStore, RacingRequestsNeverPassTheLimit) {
    Timer::activities();  // creates the store before the race
    constexpr int kThreads = 8;
    std::atomic<int> started{0};
    std::atomic<int> refused{0};
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            auto store = ActivityStore::open(storeFile());
            ASSERT_TRUE(store) << store.error().message;
            start.arrive_and_wait();
            const auto requested = store.value()->request(TimerAttributes::activityTypeName, R"({"name":""})",
                                                          StoredContent{"{\"data\":\"\"}", std::nullopt, 0});
            if (requested) {
                ++started;
            } else {
                EXPECT_EQ(requested.error().reason(),
                          ActivityAuthorizationError::Reason::targetMaximumExceeded);
                ++refused;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(started.load(), static_cast<int>(kMaximumOngoingActivities));
    EXPECT_EQ(refused.load(), kThreads - static_cast<int>(kMaximumOngoingActivities));
    EXPECT_EQ(Timer::activities().size(), kMaximumOngoingActivities);
}

// The host and the widget starting together on a new home both open a store that does not exist yet.
TEST_F(SharedStore, ConnectionsOpeningAFreshStoreTogetherAllSucceed) {
    constexpr int kThreads = 8;
    for (int round = 0; round < 30; ++round) {
        const auto file = home_ / ("fresh-" + std::to_string(round) + ".db");
        std::atomic<int> opened{0};
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                start.arrive_and_wait();
                auto store = ActivityStore::open(file);
                EXPECT_TRUE(store) << store.error().message;
                opened += store.ok();
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        ASSERT_EQ(opened.load(), kThreads) << "round " << round;
    }
}

// --- another connection holds the write lock ---

class BusySharedStore : public SharedStore {
protected:
    ScopedBusyTimeout shortWait_{std::chrono::milliseconds(200)};
};

// Neither ended nor dismissed (the stale dates of whole() contents are long past).
bool running(const Timer& activity) {
    return activity.activityState() == ActivityState::active ||
           activity.activityState() == ActivityState::stale;
}

std::vector<std::string> listedIds(const std::vector<Timer>& activities) {
    std::vector<std::string> ids;
    for (const auto& activity : activities) {
        ids.push_back(activity.id());
    }
    return ids;
}

TEST_F(BusySharedStore, ListingAndOpeningGoOnWhileTheWriteLockIsHeld) {
    const auto started = Timer::request(TimerAttributes{"held"}, whole(1));
    HeldWriteLock lock(storeFile());
    ASSERT_TRUE(lock.held());
    tarn::testing::LogCapture capture;

    EXPECT_THAT(listedIds(Timer::activities()), ::testing::ElementsAre(started.id()))
        << "this process's store";

    // A store opened now: a second host or the widget starting.
    auto opened = ActivityStore::open(storeFile());
    ASSERT_TRUE(opened) << opened.error().message;
    auto listed = opened.value()->activities(TimerAttributes::activityTypeName);
    ASSERT_TRUE(listed) << listed.error().message;
    ASSERT_EQ(listed.value().size(), 1u);
    EXPECT_EQ(listed.value()[0].id, started.id());

    // Another process, which opens the store of its own.
    const pid_t child = startChild([id = started.id()] {
        const auto seen = Timer::activities();
        return seen.size() == 1 && seen[0].id() == id && wholeNumber(seen[0].content()) == 1 ? 0 : 1;
    });
    EXPECT_EQ(waitForChild(child), 0) << "the child's listing failed";
    EXPECT_THAT(capture.lines(), ::testing::IsEmpty()) << "no listing failed";
}

// A write of this process that waits for the lock holds up no listing: the list answers while the
// write still waits, and the write is made once the lock is free.
TEST_F(BusySharedStore, ListingDoesNotWaitBehindAWriteOfThisProcessThatWaitsForTheLock) {
    ScopedBusyTimeout patientWrites(std::chrono::seconds(30));
    const auto started = Timer::request(TimerAttributes{}, whole(1));
    std::optional<HeldWriteLock> lock(std::in_place, storeFile());
    ASSERT_TRUE(lock->held());
    std::optional<foundation::Status> written;
    std::thread writer([&written, activity = started]() mutable { written = activity.update(whole(2)); });
    // Lets the writer reach its wait; should it not have yet, the test only proves less.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto listed = Timer::activities();
    lock.reset();
    writer.join();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(wholeNumber(listed[0].content()), 1);
    ASSERT_TRUE(written);
    EXPECT_TRUE(*written) << "the write waited for the lock and was made";
    EXPECT_EQ(wholeNumber(Timer::activities().at(0).content()), 2);
}

struct BlockedWrite {
    const char* name;
    std::function<foundation::Status(Timer&)> write;
};

TEST_F(BusySharedStore, AWriteThatCannotTakeTheLockFailsAndChangesNothing) {
    const std::vector<BlockedWrite> writes{
        {"update", [](Timer& t) { return t.update(whole(2)); }},
        {"update with an alert",
         [](Timer& t) {
             return t.update(whole(2), AlertConfiguration{"t", "b", AlertSound()});
         }},
        {"immediate end", [](Timer& t) { return t.end(std::nullopt, ActivityUIDismissalPolicy::immediate); }},
        {"standard end with a final content",
         [](Timer& t) { return t.end(whole(2), ActivityUIDismissalPolicy::standard); }},
    };
    for (const auto& blocked : writes) {
        SCOPED_TRACE(blocked.name);
        auto activity = Timer::request(TimerAttributes{blocked.name}, whole(1));
        {
            HeldWriteLock lock(storeFile());
            ASSERT_TRUE(lock.held());
            const auto written = blocked.write(activity);
            ASSERT_FALSE(written);
            EXPECT_EQ(written.error().message, kStoreLockedDescription);
            EXPECT_EQ(wholeNumber(activity.content()), 1);
            EXPECT_TRUE(running(activity));
        }
        auto listed = Timer::activities();
        const auto found = std::find_if(listed.begin(), listed.end(),
                                        [&](const Timer& t) { return t.id() == activity.id(); });
        ASSERT_NE(found, listed.end());
        EXPECT_EQ(wholeNumber(found->content()), 1);
        EXPECT_TRUE(running(*found));
        EXPECT_FALSE(found->alertConfiguration());

        const auto again = blocked.write(activity);
        EXPECT_TRUE(again) << "once the lock is free the same write is made";
        ASSERT_TRUE(activity.end(std::nullopt, ActivityUIDismissalPolicy::immediate));
    }

    HeldWriteLock lock(storeFile());
    try {
        Timer::request(TimerAttributes{}, whole(3));
        FAIL() << "the request should throw";
    } catch (const ActivityAuthorizationError& error) {
        EXPECT_EQ(error.reason(), ActivityAuthorizationError::Reason::persistenceFailure);
        EXPECT_EQ(error.localizedDescription(), kStoreLockedDescription);
    }
}

// A child process whose files may not grow by a byte (the disk is full, as far as it can tell):
// its update and end fail with the store's own error, and the activity stays as it was.
TEST_F(SharedStore, AWriteTheDiskRefusesFailsAndChangesNothing) {
    const auto started = Timer::request(TimerAttributes{}, whole(1));
    const pid_t child = startChild([] {
        auto listed = Timer::activities();  // opens the child's own store before the limit
        if (listed.size() != 1)
            return 1;
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit nothingMore{0, 0};
        if (::setrlimit(RLIMIT_FSIZE, &nothingMore) != 0)
            return 2;
        const std::string prefix = "The Live Activity could not be stored: activities.db: ";
        const auto updated = listed[0].update(whole(2));
        if (updated || updated.error().message.rfind(prefix, 0) != 0)
            return 3;
        const auto ended = listed[0].end(whole(3), ActivityUIDismissalPolicy::standard);
        if (ended || ended.error().message.rfind(prefix, 0) != 0)
            return 4;
        return wholeNumber(listed[0].content()) == 1 && running(listed[0]) ? 0 : 5;
    });
    ASSERT_EQ(waitForChild(child), 0);
    const auto listed = Timer::activities();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id(), started.id());
    EXPECT_EQ(wholeNumber(listed[0].content()), 1);
    EXPECT_TRUE(running(listed[0]));
    EXPECT_EQ(integrityCheck(storeFile()), "ok");
}

}  // namespace
}  // namespace activitykit
