/*
 * Keeps runs, names and reports in PostgreSQL and hands queued runs to verifiers. Public calls
 * borrow a connection through withConnection(), run their statements as Query objects and copy the
 * rows out before the connection goes back to the pool. A run goes from queued to verifying in
 * claim() and to verified or rejected in finish(), which needs the token that claim() gave out.
 * New work is announced twice, by NOTIFY to other processes and by a counter to threads of this
 * one; waitForWork() watches that counter, and a listening thread feeds it.
 */
#include "board/PostgresStore.h"

#include <chrono>
#include <libpq-fe.h>
#include <poll.h>
#include <stdexcept>

#include "board/Secrets.h"

namespace {

// Running this again leaves existing tables as they are, so a column added here does not reach a
// database already laid out. The UNIQUE digest and the primary key on names are what submit()'s ON
// CONFLICT clauses rest on. The last statement has to stay a SELECT, because open() judges success
// by that kind of result.
const char* const kSchema = R"(
SELECT pg_advisory_lock(87650001);
CREATE TABLE IF NOT EXISTS runs(
  id BIGSERIAL PRIMARY KEY,
  name TEXT NOT NULL,
  digest TEXT NOT NULL UNIQUE,
  replay BYTEA NOT NULL,
  address TEXT NOT NULL DEFAULT '',
  submitted BIGINT NOT NULL,
  status TEXT NOT NULL DEFAULT 'queued',
  reason TEXT NOT NULL DEFAULT '',
  valid BOOLEAN NOT NULL DEFAULT false,
  finished BOOLEAN NOT NULL DEFAULT false,
  frames BIGINT NOT NULL DEFAULT 0,
  splits TEXT NOT NULL DEFAULT '[]',
  speed INTEGER NOT NULL DEFAULT 100,
  practice BOOLEAN NOT NULL DEFAULT false,
  verified BIGINT NOT NULL DEFAULT 0,
  hidden BOOLEAN NOT NULL DEFAULT false,
  checks INTEGER NOT NULL DEFAULT 0,
  worker TEXT NOT NULL DEFAULT '',
  token TEXT NOT NULL DEFAULT '',
  lease_until TIMESTAMPTZ NOT NULL DEFAULT 'epoch');
CREATE INDEX IF NOT EXISTS runs_waiting ON runs(id) WHERE status IN ('queued', 'verifying');
CREATE INDEX IF NOT EXISTS runs_proven ON runs(id) WHERE status = 'verified';
CREATE TABLE IF NOT EXISTS names(
  name TEXT PRIMARY KEY,
  key_hash TEXT NOT NULL,
  claimed BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS reports(
  id BIGSERIAL PRIMARY KEY,
  run BIGINT NOT NULL REFERENCES runs(id),
  text TEXT NOT NULL,
  address TEXT NOT NULL DEFAULT '',
  at BIGINT NOT NULL);
SELECT pg_advisory_unlock(87650001);
)";

// Query::runRow() reads these by position, 0 for id to 14 for the count of reports, so a change in
// the order must be made in both places. The subquery names runs.id and works only in a SELECT
// from runs.
const char* const kRunColumns =
    "id, name, status, reason, valid, finished, frames, splits, speed, practice, submitted, "
    "verified, hidden, checks, (SELECT count(*) FROM reports WHERE run = runs.id)";

// Thrown when the connection went away under a statement.
struct ConnectionLost : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

// One statement and its result; text values, a bytea value sent as binary.
class PostgresStore::Query {
  public:
    // The driver reads a text value up to its first zero byte and ignores its length. A replay may
    // hold zero bytes, so it must be sent as binary, where the length counts.
    struct Value {
        std::string text;
        bool binary = false;
    };
    // Runs the statement at once, so a Query that exists has succeeded. Parameter types are left
    // to the server, which is why numbers and booleans can go as text. The pointers gathered here
    // point into values and are good only until the call returns.
    Query(pg_conn* conn, const std::string& sql, std::vector<Value> values = {}) {
        std::vector<const char*> data;
        std::vector<int> lengths, formats;
        for (const Value& value : values) {
            data.push_back(value.text.data());
            lengths.push_back(static_cast<int>(value.text.size()));
            formats.push_back(value.binary ? 1 : 0);
        }
        result_ = PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr,
                               data.data(), lengths.data(), formats.data(), 0);
        const ExecStatusType status = PQresultStatus(result_);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::string message = PQerrorMessage(conn);
            message = message.substr(0, message.find('\n'));
            // The destructor doesn't run when a constructor throws, so the result is freed here,
            // after the message has been copied.
            PQclear(result_);
            result_ = nullptr;
            // The connection's state tells the two failures apart: a lost connection is worth
            // another try in withConnection(), while a refused statement would fail again.
            if (PQstatus(conn) != CONNECTION_OK) throw ConnectionLost(message);
            throw std::runtime_error("the board's database: " + message);
        }
    }
    ~Query() { PQclear(result_); }
    int rows() const { return PQntuples(result_); }
    // The driver gives the count as text, which is empty for statements such as BEGIN; that reads
    // as 0.
    int changed() const { return std::atoi(PQcmdTuples(result_)); }
    std::string text(int row, int column) const {
        return std::string(PQgetvalue(result_, row, column),
                           static_cast<size_t>(PQgetlength(result_, row, column)));
    }
    // Throws on text that is no number, an SQL null included, as that reads as empty text. The
    // columns read this way are NOT NULL or counts.
    int64_t integer(int row, int column) const { return std::stoll(text(row, column)); }
    bool boolean(int row, int column) const { return text(row, column) == "t"; }
    // Results arrive as text, so a bytea comes escaped and has to be decoded. The driver allocates
    // the decoded bytes, and they must go back through PQfreemem.
    std::string bytes(int row, int column) const {
        size_t size = 0;
        unsigned char* raw = PQunescapeBytea(
            reinterpret_cast<const unsigned char*>(PQgetvalue(result_, row, column)), &size);
        std::string out(reinterpret_cast<char*>(raw), size);
        PQfreemem(raw);
        return out;
    }
    Run runRow(int row) const {
        Run run;
        run.id = integer(row, 0);
        run.name = text(row, 1);
        run.status = text(row, 2);
        run.reason = text(row, 3);
        run.valid = boolean(row, 4);
        run.finished = boolean(row, 5);
        run.frames = integer(row, 6);
        run.splits = text(row, 7);
        run.speed = static_cast<int>(integer(row, 8));
        run.practice = boolean(row, 9);
        run.submitted = integer(row, 10);
        run.verified = integer(row, 11);
        run.hidden = boolean(row, 12);
        run.checks = static_cast<int>(integer(row, 13));
        run.reports = static_cast<int>(integer(row, 14));
        return run;
    }

  private:
    PGresult* result_ = nullptr;
};

namespace {

std::string number(int64_t value) {
    return std::to_string(value);
}

} // namespace

// The listener sees stopping_ after its current wait, 250 ms in poll or 500 ms between attempts to
// connect, and must be joined before its members go. Only idle connections are closed here, so no
// other call may still be running.
PostgresStore::~PostgresStore() {
    stopping_ = true;
    if (listener_.joinable()) listener_.join();
    for (pg_conn* conn : idle_)
        PQfinish(conn);
}

pg_conn* PostgresStore::connect(std::string& error) {
    pg_conn* conn = PQconnectdb(url_.c_str());
    // A failed attempt still yields a connection object. It holds the message, so the text is
    // copied before PQfinish frees it.
    if (PQstatus(conn) != CONNECTION_OK) {
        error = PQerrorMessage(conn);
        error = "cannot reach the board's database: " + error.substr(0, error.find('\n'));
        PQfinish(conn);
        return nullptr;
    }
    PQexec(conn, "SET client_min_messages = warning");
    return conn;
}

std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& url, std::string& error) {
    std::unique_ptr<PostgresStore> store(new PostgresStore(url));
    pg_conn* conn = store->connect(error);
    if (!conn) return nullptr;
    PGresult* made = PQexec(conn, kSchema);
    // For several statements sent together the driver returns the last result, or the error that
    // stopped them. The schema ends in a SELECT, hence TUPLES_OK and not COMMAND_OK.
    const bool good = PQresultStatus(made) == PGRES_TUPLES_OK;
    PQclear(made);
    if (!good) {
        error = PQerrorMessage(conn);
        error = "cannot lay out the board's database: " + error.substr(0, error.find('\n'));
        PQfinish(conn);
        return nullptr;
    }
    // No lock is needed, as nobody else has the store yet. The listener isn't started here but at
    // the first waitForWork(), so a program that never waits has no listening connection.
    store->idle_.push_back(conn);
    return store;
}

// The pool has no upper limit: a call that finds it empty connects anew, so three calls at once
// can leave three idle connections. The lock covers only the list, never the work. As the work may
// run twice, it has to set its results afresh each time instead of adding to what the first try
// left.
void PostgresStore::withConnection(const std::function<void(pg_conn*)>& work) {
    pg_conn* conn = nullptr;
    {
        std::lock_guard<std::mutex> hold(poolLock_);
        if (!idle_.empty()) {
            conn = idle_.back();
            idle_.pop_back();
        }
    }
    // The second try connects anew and doesn't take another idle connection, which a restart would
    // have broken as well. A second loss is thrown to the caller; that connection is already
    // closed and doesn't return to the pool.
    for (int attempt = 0;; ++attempt) {
        std::string error;
        if (!conn) conn = connect(error);
        if (!conn) throw std::runtime_error(error);
        try {
            work(conn);
            break;
        } catch (const ConnectionLost& lost) {
            // The database went away (restarted): one more go on a new
            // connection; each piece of work is one transaction, so it is
            // either done whole or not at all.
            PQfinish(conn);
            conn = nullptr;
            if (attempt == 1)
                throw std::runtime_error(std::string("the board's database: ") + lost.what());
        } catch (...) {
            // The work may have thrown inside a transaction. Left open, it would swallow the
            // statements of the next call to borrow this connection.
            PQexec(conn, "ROLLBACK");
            std::lock_guard<std::mutex> hold(poolLock_);
            idle_.push_back(conn);
            throw;
        }
    }
    std::lock_guard<std::mutex> hold(poolLock_);
    idle_.push_back(conn);
}

// An empty result means the name is free at this moment only; submit() decides who gets it.
std::optional<std::string> PostgresStore::nameKey(const std::string& name) {
    std::optional<std::string> key;
    withConnection([&](pg_conn* conn) {
        Query query(conn, "SELECT key_hash FROM names WHERE name = $1", {{name}});
        key = query.rows() ? std::optional<std::string>(query.text(0, 0)) : std::nullopt;
    });
    return key;
}

// An empty keyHash means the name already has its owner and the caller has checked the key;
// otherwise the name is claimed in the same transaction as the run, so neither is kept without the
// other. The result is a new run, the id of an earlier run with the same digest, or nameTaken.
Store::Submitted PostgresStore::submit(const Submission& submission) {
    Submitted out;
    withConnection([&](pg_conn* conn) {
        out = Submitted();
        Query(conn, "BEGIN");
        if (!submission.keyHash.empty()) {
            // Looked up before the claim, so that sending a known file under a new name doesn't
            // take that name.
            Query same(conn, "SELECT id FROM runs WHERE digest = $1", {{submission.digest}});
            if (same.rows()) {
                out.id = same.integer(0, 0);
                Query(conn, "COMMIT");
                return;
            }
            Query claim(conn,
                        "INSERT INTO names(name, key_hash, claimed) VALUES($1, $2, $3) "
                        "ON CONFLICT (name) DO NOTHING",
                        {{submission.name}, {submission.keyHash}, {number(submission.now)}});
            // When two first runs under one new name arrive together, the second insert waits for
            // the first to commit, then changes 0 rows and ends here.
            if (claim.changed() == 0) {
                out.nameTaken = true;
                Query(conn, "ROLLBACK");
                return;
            }
        }
        Query insert(conn,
                     "INSERT INTO runs(name, digest, replay, address, submitted) "
                     "VALUES($1, $2, $3, $4, $5) ON CONFLICT (digest) DO NOTHING RETURNING id",
                     {{submission.name},
                      {submission.digest},
                      {submission.bytes, true},
                      {submission.address},
                      {number(submission.now)}});
        // No row comes back when the digest is already there, as when the same file was stored by
        // another request after the check above. The rollback below then also undoes the claim of
        // the name.
        if (insert.rows()) {
            out.id = insert.integer(0, 0);
            out.created = true;
            // Sent inside the transaction, the notice goes out only on commit, so a verifier it
            // wakes can already see the run.
            Query(conn, "NOTIFY board_queue");
            Query(conn, "COMMIT");
            return;
        }
        Query(conn, "ROLLBACK");
        Query same(conn, "SELECT id FROM runs WHERE digest = $1", {{submission.digest}});
        out.id = same.rows() ? same.integer(0, 0) : 0;
    });
    // Threads waiting in this process are woken directly and needn't wait for the notice to come
    // back through the database.
    if (out.created) wake();
    return out;
}

std::optional<Store::Run> PostgresStore::run(int64_t id) {
    std::optional<Run> run;
    withConnection([&](pg_conn* conn) {
        Query query(conn, std::string("SELECT ") + kRunColumns + " FROM runs WHERE id = $1",
                    {{number(id)}});
        run = query.rows() ? std::optional<Run>(query.runRow(0)) : std::nullopt;
    });
    return run;
}

std::optional<std::string> PostgresStore::replay(int64_t id) {
    std::optional<std::string> bytes;
    withConnection([&](pg_conn* conn) {
        Query query(conn, "SELECT replay FROM runs WHERE id = $1", {{number(id)}});
        bytes = query.rows() ? std::optional<std::string>(query.bytes(0, 0)) : std::nullopt;
    });
    return bytes;
}

// Filters by status and hidden alone: runs that are not valid, not finished, practice or at
// another speed are returned too, and the caller has to sort them out.
std::vector<Store::Run> PostgresStore::provenRuns() {
    std::vector<Run> runs;
    withConnection([&](pg_conn* conn) {
        runs.clear();
        Query query(conn, std::string("SELECT ") + kRunColumns +
                              " FROM runs WHERE status = 'verified' AND NOT hidden ORDER BY id");
        for (int row = 0; row < query.rows(); ++row)
            runs.push_back(query.runRow(row));
    });
    return runs;
}

// The count is of rows matched, so hiding a run that is already hidden gives true again, and false
// means there is no such run.
bool PostgresStore::hide(int64_t id) {
    bool done = false;
    withConnection([&](pg_conn* conn) {
        done =
            Query(conn, "UPDATE runs SET hidden = true WHERE id = $1", {{number(id)}}).changed() >
            0;
    });
    return done;
}

bool PostgresStore::report(int64_t id, const std::string& text, const std::string& address,
                           int64_t now) {
    bool done = false;
    withConnection([&](pg_conn* conn) {
        // Selecting from runs yields one row for a known id and none for an unknown one, which
        // becomes a plain false where a direct insert would break the foreign key and throw.
        done = Query(conn,
                     "INSERT INTO reports(run, text, address, at) "
                     "SELECT id, $2, $3, $4 FROM runs WHERE id = $1",
                     {{number(id)}, {text}, {address}, {number(now)}})
                   .changed() > 0;
    });
    return done;
}

// Runs being verified are left to their verifiers. The old figures and the number of checks stay
// in the row until finish() writes over them.
int64_t PostgresStore::requeueAll() {
    int64_t changed = 0;
    withConnection([&](pg_conn* conn) {
        Query(conn, "BEGIN");
        changed = Query(conn, "UPDATE runs SET status = 'queued', worker = '', token = '' "
                              "WHERE status IN ('verified', 'rejected')")
                      .changed();
        Query(conn, "NOTIFY board_queue");
        Query(conn, "COMMIT");
    });
    wake();
    return changed;
}

// Takes the lowest id that is queued or whose lease has run out, or returns nothing. SKIP LOCKED
// keeps claims made at the same moment apart: with runs 7 and 8 queued, one locks 7 and the other
// passes over it to 8. With a lease of 30 seconds, a run taken at 12:00:00 and not finished can be
// taken again from just after 12:00:30, under a new token.
std::optional<Store::Claim> PostgresStore::claim(const std::string& worker, int leaseSeconds) {
    std::optional<Claim> claim;
    const std::string token = Secrets::randomHex(12);
    withConnection([&](pg_conn* conn) {
        Query take(conn,
                   "UPDATE runs SET status = 'verifying', worker = $1, token = $2, "
                   "lease_until = now() + make_interval(secs => $3) WHERE id = ("
                   "SELECT id FROM runs WHERE status = 'queued' OR "
                   "(status = 'verifying' AND lease_until < now()) ORDER BY id LIMIT 1 "
                   "FOR UPDATE SKIP LOCKED) RETURNING id, replay",
                   {{worker}, {token}, {number(leaseSeconds)}});
        claim.reset();
        if (take.rows()) claim = Claim{take.integer(0, 0), token, take.bytes(0, 1)};
    });
    return claim;
}

// The token ties the result to one claim. If the lease ran out and another verifier took the run,
// the token differs, no row changes and the result is dropped with false. The lease's time itself
// isn't checked, so a late result still counts while nobody else has taken the run.
bool PostgresStore::finish(const Claim& claim, const Verifier::Outcome& outcome, int64_t now) {
    const Proof& proof = outcome.proof;
    bool done = false;
    withConnection([&](pg_conn* conn) {
        done = Query(conn,
                     "UPDATE runs SET status = $1, reason = $2, valid = $3, finished = $4, "
                     "frames = $5, splits = $6, speed = $7, practice = $8, verified = $9, "
                     "checks = checks + 1, worker = '', token = '' "
                     "WHERE id = $10 AND token = $11 AND status = 'verifying'",
                     {{outcome.verified ? "verified" : "rejected"},
                      {outcome.reason},
                      {proof.valid ? "t" : "f"},
                      {proof.finished ? "t" : "f"},
                      {number(proof.frames)},
                      {proof.splitsJson().dump()},
                      {number(proof.speed)},
                      {proof.practice ? "t" : "f"},
                      {number(now)},
                      {number(claim.id)},
                      {claim.token}})
                   .changed() > 0;
    });
    return done;
}

void PostgresStore::wake() {
    {
        // The counter changes under the lock that waiters hold while they test it, so a wake can't
        // slip in between a waiter's test and its sleep.
        std::lock_guard<std::mutex> hold(waitLock_);
        ++wakes_;
    }
    wake_.notify_all();
}

void PostgresStore::wakeAll() {
    wake();
}

// Listens on a connection of its own; every notification (and every new
// connection, which may have missed some) wakes the waiting verifiers.
void PostgresStore::listen() {
    // LISTEN belongs to one session, so this connection stays out of the pool and is used by this
    // thread alone.
    pg_conn* conn = nullptr;
    while (!stopping_) {
        if (!conn) {
            std::string error;
            conn = connect(error);
            if (conn) {
                PGresult* listened = PQexec(conn, "LISTEN board_queue");
                const bool good = PQresultStatus(listened) == PGRES_COMMAND_OK;
                PQclear(listened);
                if (!good) {
                    PQfinish(conn);
                    conn = nullptr;
                }
            }
            if (!conn) {
                std::unique_lock<std::mutex> hold(waitLock_);
                // Pauses between attempts so that an unreachable database isn't tried without a
                // break; a wake may cut the pause short.
                wake_.wait_for(hold, std::chrono::milliseconds(500));
                continue;
            }
            wake();
        }
        // The socket is asked for each time round because a new connection has a new one. The 250
        // ms limit lets the loop notice stopping_ when nothing arrives.
        struct pollfd fd = {PQsocket(conn), POLLIN, 0};
        if (poll(&fd, 1, 250) > 0) {
            // A connection the server has closed also shows as readable, and this call then fails;
            // the next round connects again.
            if (!PQconsumeInput(conn)) {
                PQfinish(conn);
                conn = nullptr;
                continue;
            }
            bool heard = false;
            // Several notices that arrived together are taken off the queue at once and make a
            // single wake.
            while (PGnotify* note = PQnotifies(conn)) {
                heard = true;
                PQfreemem(note);
            }
            if (heard) wake();
        }
    }
    PQfinish(conn);
}

// Returns on a wake, on stopping or after the given time, without saying which. The caller should
// try claim() in each case, because a lease that runs out sends no notice.
void PostgresStore::waitForWork(int milliseconds) {
    std::call_once(listening_, [this] { listener_ = std::thread([this] { listen(); }); });
    // Each thread remembers the count it last saw, so wakes that come while it is busy aren't
    // lost: having seen 4, it finds 6 at its next wait and returns at once.
    static thread_local uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(waitLock_);
    wake_.wait_for(hold, std::chrono::milliseconds(milliseconds),
                   [&] { return wakes_ != seen || stopping_; });
    seen = wakes_;
}

// The positions are fixed as queued, verifying, verified, rejected. The query gives no row for a
// status without runs, so that place stays 0: three queued and five verified runs give 3, 0, 5, 0.
std::vector<int64_t> PostgresStore::counts() {
    std::vector<int64_t> out(4, 0);
    withConnection([&](pg_conn* conn) {
        Query query(conn, "SELECT status, count(*) FROM runs GROUP BY status");
        const char* order[] = {"queued", "verifying", "verified", "rejected"};
        out.assign(4, 0);
        for (int row = 0; row < query.rows(); ++row)
            for (int i = 0; i < 4; ++i)
                if (query.text(row, 0) == order[i])
                    out[static_cast<size_t>(i)] = query.integer(row, 1);
    });
    return out;
}
