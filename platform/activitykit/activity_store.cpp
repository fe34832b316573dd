#include "platform/activitykit/activity_store.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/activitykit/activity_authorization_error.hpp"
#include "platform/activitykit/activity_identifier.hpp"
#include "platform/device/device_context.hpp"
#include "platform/foundation/core/date.hpp"
#include "platform/foundation/files/device_home.hpp"
#include "platform/foundation/files/device_profile.hpp"

namespace activitykit {

using foundation::Error;
using foundation::Result;
using foundation::Status;

namespace {

using Clock = std::chrono::steady_clock;

// The device context's part of the service: its limits and its shared store.
struct DeviceStore {
    std::atomic<std::size_t> maximumOngoing{kMaximumOngoingActivities};
    // Long enough for any real writer to finish; a lock held longer than this means something is
    // stuck.
    std::atomic<std::chrono::milliseconds::rep> busyTimeoutMs{kDefaultBusyTimeout.count()};

    std::mutex mutex;  // guards the three below
    std::shared_ptr<ActivityStore> store;
    pid_t owner = 0;
};

DeviceStore& deviceStore() {
    return *device::DeviceContext::current().part<DeviceStore>(device::DevicePart::activityStore);
}
// The platform keeps an ended activity on screen for up to four hours.
constexpr double kLongestDismissalDelaySeconds = 4 * 60 * 60;
constexpr int kSchemaVersion = 1;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS activities (
    seq             INTEGER PRIMARY KEY AUTOINCREMENT,  -- request order; never reused
    id              TEXT NOT NULL UNIQUE,
    activity_type   TEXT NOT NULL,
    attributes      TEXT NOT NULL,
    content_state   TEXT NOT NULL,
    stale_date      REAL,
    relevance_score REAL NOT NULL,
    has_alert       INTEGER NOT NULL DEFAULT 0,         -- an alert came with the current content
    alert_title     TEXT,
    alert_body      TEXT,
    alert_sound     TEXT,                               -- NULL: the default sound
    requested_at    REAL NOT NULL,
    ended_at        REAL,
    dismiss_at      REAL                                -- set once ended; listed until then
);
CREATE INDEX IF NOT EXISTS activities_by_type ON activities (activity_type, seq);
)sql";

double now() {
    return foundation::Date::now().timeIntervalSince1970();
}

// What is left until `deadline`, for SQLite's busy handler; at least 1 ms, since 0 would switch it off.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left, 1, INT_MAX));
}

bool exceedsContentLimit(const StoredContent& content) {
    return content.stateJSON.size() > kMaximumContentStateBytes;
}

// One prepared statement; values are bound by position, never spliced into the SQL.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        status_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepared() const { return status_ == SQLITE_OK; }

    void bind(int index, std::string_view text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, double number) { sqlite3_bind_double(stmt_, index, number); }
    void bind(int index, long long number) { sqlite3_bind_int64(stmt_, index, number); }
    void bind(int index, std::optional<double> number) {
        number ? bind(index, *number) : bindNull(index);
    }
    void bind(int index, const std::optional<std::string>& text) {
        text ? bind(index, std::string_view(*text)) : bindNull(index);
    }
    void bindNull(int index) { sqlite3_bind_null(stmt_, index); }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(stmt_); }

    std::string text(int column) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
    }
    std::optional<std::string> optionalText(int column) const {
        if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) {
            return std::nullopt;
        }
        return text(column);
    }
    double number(int column) const { return sqlite3_column_double(stmt_, column); }
    std::optional<double> optionalNumber(int column) const {
        if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) {
            return std::nullopt;
        }
        return number(column);
    }
    long long integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int status_;
};

}  // namespace

void setMaximumOngoingActivities(std::size_t count) {
    deviceStore().maximumOngoing.store(count);
}

std::size_t maximumOngoingActivities() {
    return deviceStore().maximumOngoing.load();
}

void setBusyTimeout(std::chrono::milliseconds timeout) {
    deviceStore().busyTimeoutMs.store(timeout.count());
}

std::chrono::milliseconds busyTimeout() {
    return std::chrono::milliseconds(deviceStore().busyTimeoutMs.load());
}

class ActivityStore::Impl {
public:
    explicit Impl(std::filesystem::path file) : file_(std::move(file)) {}
    ~Impl() {
        sqlite3_close(reader_);
        sqlite3_close(db_);
    }

    Error failure(std::string_view what) const { return failureOf(db_, what); }
    Error failureOf(sqlite3* connection, std::string_view what) const {
        return Error{file_.filename().string() + ": " + std::string(what) + ": " +
                     sqlite3_errmsg(connection)};
    }

    // Opens one connection to the file; `flags` add to read-write without SQLite's own mutex.
    Status connect(sqlite3** connection, int flags) {
        const int opened = sqlite3_open_v2(file_.c_str(), connection,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | flags, nullptr);
        if (opened != SQLITE_OK) {
            return failureOf(*connection, "cannot open");
        }
        sqlite3_busy_timeout(*connection, static_cast<int>(busyTimeout().count()));
        sqlite3_extended_result_codes(*connection, 1);
        return foundation::Done{};
    }

    // The listing connection: it only ever reads, so a write lock held anywhere never holds it up.
    Status connectReader() {
        TRY(connect(&reader_, 0));
        if (sqlite3_exec(reader_, "PRAGMA query_only = 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
            return failureOf(reader_, "cannot open for reading");
        }
        return foundation::Done{};
    }

    Status execute(const char* sql, std::string_view what) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            return failure(what);
        }
        return foundation::Done{};
    }

    // Runs `body` in one IMMEDIATE transaction: it takes the write lock up front, so no other writer
    // slips in between what the body reads and what it writes. The body's error rolls everything
    // back. The wait for this connection (another write of this process) and for the lock together
    // last one busy time-out at most.
    template <typename T, typename Body>
    Result<T> writeTransaction(Body&& body) {
        const auto deadline = Clock::now() + busyTimeout();
        std::unique_lock lock(writeMutex_, deadline);
        if (!lock.owns_lock()) {
            return Error{file_.filename().string() +
                         ": cannot start a write: another write of this process held the store too long"};
        }
        sqlite3_busy_timeout(db_, millisecondsUntil(deadline));
        TRY(execute("BEGIN IMMEDIATE", "cannot start a write"));
        Result<T> result = body();
        if (result.ok()) {
            if (auto committed = execute("COMMIT", "cannot commit"); !committed) {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                return committed.error();
            }
        } else {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return result;
    }

    // Dismissed activities whose time has come leave the table with the next write.
    Status purgeDismissed(double at) {
        Statement purge(db_, "DELETE FROM activities WHERE dismiss_at IS NOT NULL AND dismiss_at <= ?1");
        if (!purge.prepared()) {
            return failure("cannot prepare the clean-up");
        }
        purge.bind(1, at);
        if (purge.step() != SQLITE_DONE) {
            return failure("cannot remove dismissed activities");
        }
        return foundation::Done{};
    }

    Result<ChangeOutcome> outcomeOfNoChange(std::string_view id) {
        Statement find(db_, "SELECT ended_at FROM activities WHERE id = ?1");
        if (!find.prepared()) {
            return failure("cannot prepare the look-up");
        }
        find.bind(1, id);
        const int step = find.step();
        if (step == SQLITE_DONE) {
            return ChangeOutcome::missing;
        }
        if (step != SQLITE_ROW) {
            return failure("cannot look the activity up");
        }
        return find.isNull(0) ? ChangeOutcome::applied : ChangeOutcome::ignoredEnded;
    }

    Status replaceContent(std::string_view id, const StoredContent& content,
                          const std::optional<AlertConfiguration>& alert) {
        Statement change(db_,
                         "UPDATE activities SET content_state = ?1, stale_date = ?2, relevance_score = ?3, "
                         "has_alert = ?4, alert_title = ?5, alert_body = ?6, alert_sound = ?7 "
                         "WHERE id = ?8 AND ended_at IS NULL");
        if (!change.prepared()) {
            return failure("cannot prepare the update");
        }
        change.bind(1, std::string_view(content.stateJSON));
        change.bind(2, content.staleDate);
        change.bind(3, content.relevanceScore);
        change.bind(4, static_cast<long long>(alert ? 1 : 0));
        change.bind(5, alert ? std::optional<std::string>(alert->title) : std::nullopt);
        change.bind(6, alert ? std::optional<std::string>(alert->body) : std::nullopt);
        change.bind(7, alert ? alert->sound.name() : std::optional<std::string>());
        change.bind(8, id);
        if (change.step() != SQLITE_DONE) {
            return failure("cannot store the update");
        }
        return foundation::Done{};
    }

    // Switching a fresh file to WAL needs the file to itself, and SQLite answers "busy" at once, without
    // its busy handler, when another connection opens the file at the same moment (the host and the
    // widget starting together on a new home). So the switch waits here, as long as a writer would.
    Status switchToWriteAheadLog() {
        const auto deadline = Clock::now() + busyTimeout();
        while (true) {
            Statement journal(db_, "PRAGMA journal_mode = WAL");
            const int step = journal.prepared() ? journal.step() : sqlite3_errcode(db_);
            if (step == SQLITE_ROW) {
                if (journal.text(0) != "wal") {
                    return Error{file_.filename().string() + ": cannot switch to write-ahead logging"};
                }
                return foundation::Done{};
            }
            if ((step & 0xFF) == SQLITE_BUSY && Clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            if ((step & 0xFF) == SQLITE_NOTADB) {
                return failure("not an activity store");
            }
            return failure("cannot switch to write-ahead logging");
        }
    }

    Result<long long> schemaVersion() {
        Statement version(db_, "PRAGMA user_version");
        if (!version.prepared() || version.step() != SQLITE_ROW) {
            return failure("cannot read the store's version");
        }
        return version.integer(0);
    }

    // Creates the tables of a fresh file, inside a write: another connection may have created them
    // since the version was read outside. A file of a newer version is left as it is.
    Status settleSchema() {
        const long long found = TRY(schemaVersion());
        if (found > kSchemaVersion) {
            return Error{file_.filename().string() + ": written by a newer version of the service (version " +
                         std::to_string(found) + ")"};
        }
        if (found == kSchemaVersion) {
            return foundation::Done{};
        }
        TRY(execute(kSchema, "cannot create the store"));
        return execute("PRAGMA user_version = 1", "cannot mark the store's version");
    }

    bool changedOneRow() const { return sqlite3_changes(db_) == 1; }

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;        // every write, and the reads inside a write
    sqlite3* reader_ = nullptr;    // listing
    std::timed_mutex writeMutex_;  // one transaction at a time on `db_`
    std::mutex readMutex_;         // one statement at a time on `reader_`
};

Result<std::shared_ptr<ActivityStore>> ActivityStore::open(const std::filesystem::path& file, StoreOpening opening) {
    auto impl = std::make_unique<Impl>(file);  // closes its connections on every way out
    // Without SQLITE_OPEN_CREATE a missing file fails to open instead of becoming an empty store.
    const int create = opening == StoreOpening::createIfMissing ? SQLITE_OPEN_CREATE : 0;
    TRY(impl->connect(&impl->db_, create));
    TRY(impl->switchToWriteAheadLog());
    // In WAL mode NORMAL survives a crash or kill of the process intact; only a power loss can take
    // back the last commits, never half of one.
    TRY(impl->execute("PRAGMA synchronous = NORMAL", "cannot set synchronous mode"));

    // A store of this version needs no write, so opening it never waits for the write lock.
    if (TRY(impl->schemaVersion()) != kSchemaVersion) {
        TRY(impl->writeTransaction<foundation::Done>([&] { return impl->settleSchema(); }));
    }
    TRY(impl->connectReader());
    return std::shared_ptr<ActivityStore>(new ActivityStore(std::move(impl)));
}

Result<std::shared_ptr<ActivityStore>> ActivityStore::shared(StoreOpening opening) {
    const std::filesystem::path home = foundation::deviceHome();
    if (home.empty()) {
        return Error{"no device home is set"};
    }
    const auto file = home / kActivityStoreFileName;
    DeviceStore& part = deviceStore();
    std::lock_guard lock(part.mutex);
    auto& store = part.store;
    auto& owner = part.owner;
    if (store && owner != ::getpid()) {
        // A forked child must not use or close its parent's connection (SQLite forbids both), so
        // the inherited one is left alone for good.
        static auto* inherited = new std::vector<std::shared_ptr<ActivityStore>>;
        inherited->push_back(std::move(store));
    }
    if (!store || store->file() != file) {
        store = TRY(open(file, opening));
        owner = ::getpid();
    }
    return store;
}

ActivityStore::ActivityStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ActivityStore::~ActivityStore() = default;

const std::filesystem::path& ActivityStore::file() const {
    return impl_->file_;
}

Result<StoredActivity, ActivityAuthorizationError> ActivityStore::request(std::string_view activityType,
                                                                          const std::string& attributesJSON,
                                                                          const StoredContent& content) {
    using Reason = ActivityAuthorizationError::Reason;
    if (!foundation::currentDeviceProfile().liveActivitiesEnabled) {
        return ActivityAuthorizationError(Reason::denied);
    }
    if (exceedsContentLimit(content)) {
        return ActivityAuthorizationError(Reason::attributesTooLarge);
    }

    // Empty when the running activities are at the limit; then the transaction has written nothing.
    using Admitted = std::optional<StoredActivity>;
    auto stored = impl_->writeTransaction<Admitted>([&]() -> Result<Admitted> {
        sqlite3* db = impl_->db_;
        Statement count(db, "SELECT COUNT(*) FROM activities WHERE ended_at IS NULL");
        if (!count.prepared() || count.step() != SQLITE_ROW) {
            return impl_->failure("cannot count the running activities");
        }
        // Counted before the clean-up, which removes ended activities only.
        if (static_cast<std::size_t>(count.integer(0)) >= maximumOngoingActivities()) {
            return Admitted();
        }
        const double at = now();
        TRY(impl_->purgeDismissed(at));
        // A clash of two random ids is all but impossible; the unique key turns one into a retry.
        for (int attempt = 0; attempt < 3; ++attempt) {
            StoredActivity activity{makeActivityIdentifier(), attributesJSON, content, std::nullopt, false};
            Statement insert(
                db,
                "INSERT INTO activities (id, activity_type, attributes, content_state, stale_date, "
                "relevance_score, requested_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
            if (!insert.prepared()) {
                return impl_->failure("cannot prepare the request");
            }
            insert.bind(1, std::string_view(activity.id));
            insert.bind(2, activityType);
            insert.bind(3, std::string_view(attributesJSON));
            insert.bind(4, std::string_view(content.stateJSON));
            insert.bind(5, content.staleDate);
            insert.bind(6, content.relevanceScore);
            insert.bind(7, at);
            const int step = insert.step();
            if (step == SQLITE_DONE) {
                return std::optional(std::move(activity));
            }
            if (step != SQLITE_CONSTRAINT_UNIQUE) {
                return impl_->failure("cannot store the activity");
            }
        }
        return Error{"cannot find an unused activity id"};
    });
    if (!stored) {
        return ActivityAuthorizationError(Reason::persistenceFailure, stored.error().message);
    }
    if (!stored.value()) {
        return ActivityAuthorizationError(Reason::targetMaximumExceeded);
    }
    return std::move(*stored.value());
}

Result<std::vector<StoredActivity>> ActivityStore::activities(std::string_view activityType) {
    std::lock_guard lock(impl_->readMutex_);
    sqlite3* reader = impl_->reader_;
    sqlite3_busy_timeout(reader, static_cast<int>(busyTimeout().count()));
    // One statement reads one snapshot: a writer committing meanwhile is seen whole or not at all.
    Statement select(
        reader,
        "SELECT id, attributes, content_state, stale_date, relevance_score, has_alert, alert_title, "
        "alert_body, alert_sound, ended_at FROM activities "
        "WHERE activity_type = ?1 AND (dismiss_at IS NULL OR dismiss_at > ?2) ORDER BY seq");
    if (!select.prepared()) {
        return impl_->failureOf(reader, "cannot prepare the list");
    }
    select.bind(1, activityType);
    select.bind(2, now());
    std::vector<StoredActivity> activities;
    int step;
    while ((step = select.step()) == SQLITE_ROW) {
        StoredActivity activity;
        activity.id = select.text(0);
        activity.attributesJSON = select.text(1);
        activity.content = StoredContent{select.text(2), select.optionalNumber(3), select.number(4)};
        if (select.integer(5) != 0) {
            const auto sound = select.optionalText(8);
            activity.alert = AlertConfiguration{select.text(6), select.text(7),
                                                sound ? AlertSound::named(*sound) : AlertSound()};
        }
        activity.ended = !select.isNull(9);
        activities.push_back(std::move(activity));
    }
    if (step != SQLITE_DONE) {
        return impl_->failureOf(reader, "cannot read the activities");
    }
    return activities;
}

Result<ChangeOutcome> ActivityStore::update(std::string_view id, const StoredContent& content,
                                            const std::optional<AlertConfiguration>& alert) {
    if (exceedsContentLimit(content)) {
        return ChangeOutcome::tooLarge;
    }
    return impl_->writeTransaction<ChangeOutcome>([&]() -> Result<ChangeOutcome> {
        TRY(impl_->replaceContent(id, content, alert));
        return impl_->changedOneRow() ? ChangeOutcome::applied : impl_->outcomeOfNoChange(id);
    });
}

Result<ChangeOutcome> ActivityStore::end(std::string_view id, const std::optional<StoredContent>& content,
                                         ActivityUIDismissalPolicy policy) {
    // An immediate end drops the final content, so only a kept one must fit.
    const bool keepsContent = policy.kind() != ActivityUIDismissalPolicy::Kind::immediate;
    if (keepsContent && content && exceedsContentLimit(*content)) {
        return ChangeOutcome::tooLarge;
    }
    return impl_->writeTransaction<ChangeOutcome>([&]() -> Result<ChangeOutcome> {
        sqlite3* db = impl_->db_;
        const double at = now();
        TRY(impl_->purgeDismissed(at));
        if (policy.kind() == ActivityUIDismissalPolicy::Kind::immediate) {
            // Gone at once: nothing of it is listed again, so nothing of it is kept.
            Statement remove(db, "DELETE FROM activities WHERE id = ?1");
            if (!remove.prepared()) {
                return impl_->failure("cannot prepare the end");
            }
            remove.bind(1, id);
            if (remove.step() != SQLITE_DONE) {
                return impl_->failure("cannot end the activity");
            }
            return impl_->changedOneRow() ? ChangeOutcome::applied : ChangeOutcome::missing;
        }
        if (content) {
            TRY(impl_->replaceContent(id, *content, std::nullopt));
        }
        // An activity ended before keeps its first end time; a later end only moves its dismissal.
        Statement finish(db,
                         "UPDATE activities SET ended_at = COALESCE(ended_at, ?1), "
                         "dismiss_at = MIN(?2, COALESCE(ended_at, ?1) + ?3) WHERE id = ?4");
        if (!finish.prepared()) {
            return impl_->failure("cannot prepare the end");
        }
        const auto dismissal = policy.date();
        finish.bind(1, at);
        finish.bind(2, dismissal ? dismissal->timeIntervalSince1970() : at + kLongestDismissalDelaySeconds);
        finish.bind(3, kLongestDismissalDelaySeconds);
        finish.bind(4, id);
        if (finish.step() != SQLITE_DONE) {
            return impl_->failure("cannot end the activity");
        }
        return impl_->changedOneRow() ? ChangeOutcome::applied : ChangeOutcome::missing;
    });
}

}  // namespace activitykit
