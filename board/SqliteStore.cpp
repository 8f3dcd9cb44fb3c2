/*
 * Keeps runs, claimed names and reports in one SQLite database, which also serves as the queue of
 * checks. submit adds a run as queued, claim marks it verifying under a fresh token and a lease,
 * and finish stores the outcome if that token still holds it. Methods that touch the database take
 * lock_ and use short-lived Statements; waiting threads use waitLock_ and a counter instead, and
 * the two locks are not held together. Database errors in a Statement come out as exceptions.
 */
#include "board/SqliteStore.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <sqlite3.h>
#include <stdexcept>
#include <unistd.h>

#include "board/Secrets.h"
#include "board/WorkerId.h"

namespace {

// Run at each open, so it must leave existing tables alone. The defaults make a newly inserted row
// a queued run with no result, the unique digest allows a replay in once, and the index on status
// and id serves the search in claim.
const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS runs(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  digest TEXT NOT NULL UNIQUE,
  replay BLOB NOT NULL,
  address TEXT NOT NULL DEFAULT '',
  submitted INTEGER NOT NULL,
  status TEXT NOT NULL DEFAULT 'queued',
  reason TEXT NOT NULL DEFAULT '',
  valid INTEGER NOT NULL DEFAULT 0,
  finished INTEGER NOT NULL DEFAULT 0,
  frames INTEGER NOT NULL DEFAULT 0,
  splits TEXT NOT NULL DEFAULT '[]',
  speed INTEGER NOT NULL DEFAULT 100,
  practice INTEGER NOT NULL DEFAULT 0,
  verified INTEGER NOT NULL DEFAULT 0,
  hidden INTEGER NOT NULL DEFAULT 0,
  checks INTEGER NOT NULL DEFAULT 0,
  worker TEXT NOT NULL DEFAULT '',
  token TEXT NOT NULL DEFAULT '',
  lease_until INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS runs_queue ON runs(status, id);
CREATE TABLE IF NOT EXISTS names(
  name TEXT PRIMARY KEY,
  key_hash TEXT NOT NULL,
  claimed INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS reports(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  run INTEGER NOT NULL REFERENCES runs(id),
  text TEXT NOT NULL,
  address TEXT NOT NULL DEFAULT '',
  at INTEGER NOT NULL);
)";

// runRow reads these by position, 0 to 14, so a change in the order or number here must be made
// there too.
const char* const kRunColumns =
    "id, name, status, reason, valid, finished, frames, splits, speed, practice, submitted, "
    "verified, hidden, checks, (SELECT count(*) FROM reports WHERE run = runs.id)";

} // namespace

// One prepared statement, its values bound in order, finalized when it goes.
class SqliteStore::Statement {
  public:
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("the board's database: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement& bind(int64_t value) {
        // SQLite numbers parameters from 1, so at_ is raised before use. Values must be bound in
        // the order of the question marks.
        sqlite3_bind_int64(stmt_, ++at_, value);
        return *this;
    }
    Statement& bind(const std::string& value) {
        // SQLITE_TRANSIENT makes SQLite copy the text, which it needs because callers bind
        // temporaries, such as the dumped splits in finish.
        sqlite3_bind_text(stmt_, ++at_, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Statement& blob(const std::string& value) {
        sqlite3_bind_blob(stmt_, ++at_, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    // True while there is a row.
    bool step() {
        // Statements that return no rows also need this call: binding alone runs nothing.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("the board's database: ") + sqlite3_errmsg(db_));
    }
    int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) {
        // Serves both text and replay columns. Taking the size from SQLite keeps zero bytes inside
        // the value, and a null or empty value becomes "".
        const void* data = sqlite3_column_blob(stmt_, column);
        const int size = sqlite3_column_bytes(stmt_, column);
        return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : "";
    }
    Run runRow() {
        Run run;
        run.id = integer(0);
        run.name = text(1);
        run.status = text(2);
        run.reason = text(3);
        run.valid = integer(4) != 0;
        run.finished = integer(5) != 0;
        run.frames = integer(6);
        run.splits = text(7);
        run.speed = static_cast<int>(integer(8));
        run.practice = integer(9) != 0;
        run.submitted = integer(10);
        run.verified = integer(11);
        run.hidden = integer(12) != 0;
        run.checks = static_cast<int>(integer(13));
        run.reports = static_cast<int>(integer(14));
        return run;
    }

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int at_ = 0;
};

SqliteStore::~SqliteStore() {
    sqlite3_close(db_);
}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string& error) {
    // Owned from the start, so each early return closes the handle through the destructor; SQLite
    // usually gives one even when opening fails, and it holds the message.
    std::unique_ptr<SqliteStore> store(new SqliteStore());
    if (sqlite3_open_v2(path.c_str(), &store->db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open the board's database " + path + ": " +
                (store->db_ ? sqlite3_errmsg(store->db_) : "out of memory");
        return nullptr;
    }
    // Waits up to ten seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(store->db_, 10000);
    // foreign_keys is a setting of the connection, not of the file, so it has to be given at each
    // open.
    if (!store->exec(
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;") ||
        !store->exec(kSchema)) {
        error = "cannot use the board's database " + path + ": " + sqlite3_errmsg(store->db_);
        return nullptr;
    }
    store->releaseDeadLeases();
    return store;
}

bool SqliteStore::exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Queues again the runs held by workers that WorkerId::gone reports, instead of leaving them until
// their leases run out.
void SqliteStore::releaseDeadLeases() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::string> gone;
    Statement held(db_, "SELECT DISTINCT worker FROM runs WHERE status = 'verifying'");
    while (held.step()) {
        const std::string worker = held.text(0);
        if (!WorkerId::gone(worker)) continue;
        // The names are gathered first, because the updates below change the very rows and column
        // this query is reading.
        gone.push_back(worker);
    }
    for (const std::string& worker : gone)
        Statement(db_, "UPDATE runs SET status = 'queued', worker = '', token = '' "
                       "WHERE status = 'verifying' AND worker = ?")
            .bind(worker)
            .step();
}

std::optional<std::string> SqliteStore::nameKey(const std::string& name) {
    std::lock_guard<std::mutex> hold(lock_);
    Statement query(db_, "SELECT key_hash FROM names WHERE name = ?");
    query.bind(name);
    // No row means that nobody has claimed the name.
    if (!query.step()) return std::nullopt;
    return query.text(0);
}

Store::Submitted SqliteStore::submit(const Submission& submission) {
    Submitted out;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Takes the write lock at once, so that the look-up of the digest, the claim of the name
        // and the insert are one step even beside another process using the same file.
        exec("BEGIN IMMEDIATE");
        try {
            Statement same(db_, "SELECT id FROM runs WHERE digest = ?");
            same.bind(submission.digest);
            // The same replay sent again gets the id of the first run, with created left false.
            // This comes before the name is claimed, so a repeat claims none.
            if (same.step()) {
                out.id = same.integer(0);
                exec("COMMIT");
                return out;
            }
            // Only a submission with a key hash claims its name; with an empty one this step is
            // skipped.
            if (!submission.keyHash.empty()) {
                Statement claim(db_, "INSERT INTO names(name, key_hash, claimed) VALUES(?, ?, ?) "
                                     "ON CONFLICT(name) DO NOTHING");
                claim.bind(submission.name).bind(submission.keyHash).bind(submission.now).step();
                // A name that already has a row makes the insert do nothing, so zero changes mean
                // it was claimed before. The rollback then leaves no run behind.
                if (sqlite3_changes(db_) == 0) {
                    out.nameTaken = true;
                    exec("ROLLBACK");
                    return out;
                }
            }
            Statement insert(db_, "INSERT INTO runs(name, digest, replay, address, submitted) "
                                  "VALUES(?, ?, ?, ?, ?)");
            insert.bind(submission.name)
                .bind(submission.digest)
                .blob(submission.bytes)
                .bind(submission.address)
                .bind(submission.now)
                .step();
            out.id = sqlite3_last_insert_rowid(db_);
            out.created = true;
            exec("COMMIT");
        } catch (...) {
            // Undoes the name claim along with the run, then passes the error on.
            exec("ROLLBACK");
            throw;
        }
    }
    {
        // The counter changes under the waiters' own lock, so a thread that has just tested it and
        // is about to sleep cannot miss the wake.
        std::lock_guard<std::mutex> hold(waitLock_);
        ++submissions_;
    }
    wake_.notify_one();
    return out;
}

std::optional<Store::Run> SqliteStore::run(int64_t id) {
    std::lock_guard<std::mutex> hold(lock_);
    Statement query(db_, std::string("SELECT ") + kRunColumns + " FROM runs WHERE id = ?");
    query.bind(id);
    if (!query.step()) return std::nullopt;
    return query.runRow();
}

std::optional<std::string> SqliteStore::replay(int64_t id) {
    std::lock_guard<std::mutex> hold(lock_);
    Statement query(db_, "SELECT replay FROM runs WHERE id = ?");
    query.bind(id);
    if (!query.step()) return std::nullopt;
    // The whole replay is copied out, as the statement's own memory goes with it.
    return query.text(0);
}

std::vector<Store::Run> SqliteStore::provenRuns() {
    std::lock_guard<std::mutex> hold(lock_);
    // Ordered by id, so Ranking::build meets the segments in the same order each time. Runs that
    // did not finish are included here and sorted out there.
    Statement query(db_, std::string("SELECT ") + kRunColumns +
                             " FROM runs WHERE status = 'verified' AND hidden = 0 ORDER BY id");
    std::vector<Run> runs;
    while (query.step())
        runs.push_back(query.runRow());
    return runs;
}

bool SqliteStore::hide(int64_t id) {
    std::lock_guard<std::mutex> hold(lock_);
    // The row stays, and its digest with it, so sending the same replay again finds the hidden run
    // and does not make a new one. Hiding a run twice still returns true, since SQLite counts
    // matched rows.
    Statement(db_, "UPDATE runs SET hidden = 1 WHERE id = ?").bind(id).step();
    return sqlite3_changes(db_) > 0;
}

bool SqliteStore::report(int64_t id, const std::string& text, const std::string& address,
                         int64_t now) {
    std::lock_guard<std::mutex> hold(lock_);
    Statement exists(db_, "SELECT 1 FROM runs WHERE id = ?");
    exists.bind(id);
    // Tested first so that an unknown run gives false; the foreign key would otherwise make the
    // insert throw.
    if (!exists.step()) return false;
    Statement(db_, "INSERT INTO reports(run, text, address, at) VALUES(?, ?, ?, ?)")
        .bind(id)
        .bind(text)
        .bind(address)
        .bind(now)
        .step();
    return true;
}

// Sends checked runs through the queue again and leaves those being checked alone. The old results
// stay in the rows until finish overwrites them, but provenRuns leaves the runs out until they are
// verified again.
int64_t SqliteStore::requeueAll() {
    int64_t changed = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        Statement(db_, "UPDATE runs SET status = 'queued', worker = '', token = '' "
                       "WHERE status IN ('verified', 'rejected')")
            .step();
        changed = sqlite3_changes(db_);
    }
    wakeAll();
    return changed;
}

std::optional<Store::Claim> SqliteStore::claim(const std::string& worker, int leaseSeconds) {
    const int64_t now = std::time(nullptr);
    // New for each claim, so a worker whose run was taken over holds a token that no longer
    // matches.
    const std::string token = Secrets::randomHex(12);
    std::lock_guard<std::mutex> hold(lock_);
    // Choosing and marking are one statement, so two workers cannot take the same run. The lowest
    // id goes first, whether queued or with its lease run out. Claimed at second 1000 for 60
    // seconds, a run can be taken by another from 1061 on, as the test is strictly less.
    Statement take(db_, "UPDATE runs SET status = 'verifying', worker = ?, token = ?, "
                        "lease_until = ? WHERE id = (SELECT id FROM runs WHERE status = 'queued' "
                        "OR (status = 'verifying' AND lease_until < ?) ORDER BY id LIMIT 1) "
                        "RETURNING id, replay");
    take.bind(worker).bind(token).bind(now + leaseSeconds).bind(now);
    if (!take.step()) return std::nullopt;
    Claim claim;
    claim.id = take.integer(0);
    claim.token = token;
    claim.bytes = take.text(1);
    // Runs the statement to its end, so that SQLite completes the update.
    while (take.step()) {
    }
    return claim;
}

bool SqliteStore::finish(const Claim& claim, const Verifier::Outcome& outcome, int64_t now) {
    std::lock_guard<std::mutex> hold(lock_);
    const Proof& proof = outcome.proof;
    // The token and status tests let only the present holder write. After a lease has passed to
    // another worker, the late result matches no row and is dropped. hidden is not set here, so a
    // hidden run stays hidden after a new check.
    Statement done(db_, "UPDATE runs SET status = ?, reason = ?, valid = ?, finished = ?, "
                        "frames = ?, splits = ?, speed = ?, practice = ?, verified = ?, "
                        "checks = checks + 1, worker = '', token = '' "
                        "WHERE id = ? AND token = ? AND status = 'verifying'");
    done.bind(std::string(outcome.verified ? "verified" : "rejected"))
        .bind(outcome.reason)
        .bind(int64_t{proof.valid})
        .bind(int64_t{proof.finished})
        .bind(proof.frames)
        .bind(proof.splitsJson().dump())
        .bind(int64_t{proof.speed})
        .bind(int64_t{proof.practice})
        .bind(now)
        .bind(claim.id)
        .bind(claim.token)
        .step();
    // False tells the worker that its claim no longer held.
    return sqlite3_changes(db_) > 0;
}

void SqliteStore::waitForWork(int milliseconds) {
    // A submission made since this thread last looked wakes it at once.
    static thread_local uint64_t seen = 0;
    // Returns on a changed counter or when the time is up, without saying which, so the caller has
    // to try claim to learn whether there is work. A thread's first call returns at once if the
    // counter has already moved from 0.
    std::unique_lock<std::mutex> hold(waitLock_);
    wake_.wait_for(hold, std::chrono::milliseconds(milliseconds),
                   [&] { return submissions_ != seen; });
    seen = submissions_;
}

void SqliteStore::wakeAll() {
    {
        std::lock_guard<std::mutex> hold(waitLock_);
        // Raised although nothing was submitted: the waiters test the counter on waking and would
        // otherwise go back to sleep.
        ++submissions_;
    }
    wake_.notify_all();
}

std::vector<int64_t> SqliteStore::counts() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<int64_t> out;
    // The result has four numbers in this order, with 0 for a status no run has. Hidden runs are
    // counted too.
    for (const char* status : {"queued", "verifying", "verified", "rejected"}) {
        Statement query(db_, "SELECT count(*) FROM runs WHERE status = ?");
        query.bind(std::string(status));
        // count(*) without grouping gives exactly one row, so the result needs no test.
        query.step();
        out.push_back(query.integer(0));
    }
    return out;
}
