#pragma once
// A store that someone else is writing to: another connection to the store file that holds its
// write lock until destroyed (as a second host, the widget or a backup tool in the middle of a
// write would), and a short busy time-out, so that a write that waits for that lock fails soon.

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/activitykit/activity_store.hpp"

namespace tarn::testing {

// What a change answers when the lock stayed held past the busy time-out.
inline const std::string kStoreLockedDescription =
    "The Live Activity could not be stored: activities.db: cannot start a write: database is locked";

class HeldWriteLock {
public:
    explicit HeldWriteLock(const std::filesystem::path& storeFile) {
        if (sqlite3_open_v2(storeFile.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
    }
    ~HeldWriteLock() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    HeldWriteLock(const HeldWriteLock&) = delete;
    HeldWriteLock& operator=(const HeldWriteLock&) = delete;

    bool held() const { return held_; }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

class ScopedBusyTimeout {
public:
    explicit ScopedBusyTimeout(std::chrono::milliseconds timeout) : previous_(activitykit::busyTimeout()) {
        activitykit::setBusyTimeout(timeout);
    }
    ~ScopedBusyTimeout() { activitykit::setBusyTimeout(previous_); }
    ScopedBusyTimeout(const ScopedBusyTimeout&) = delete;
    ScopedBusyTimeout& operator=(const ScopedBusyTimeout&) = delete;

private:
    std::chrono::milliseconds previous_;
};

}  // namespace tarn::testing
