// The board in one SQLite file (write-ahead log, so readers never wait for the
// verifiers' writes). One connection behind a lock; the verifiers of this
// process are woken by a condition, those of another process by their poll.
#pragma once

#include <condition_variable>
#include <mutex>

#include "board/Store.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteStore : public Store {
  public:
    ~SqliteStore() override;
    // Null with the reason when the file cannot be opened or made.
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string& error);

    std::optional<std::string> nameKey(const std::string& name) override;
    Submitted submit(const Submission& submission) override;
    std::optional<Run> run(int64_t id) override;
    std::optional<std::string> replay(int64_t id) override;
    std::vector<Run> provenRuns() override;
    bool hide(int64_t id) override;
    bool report(int64_t id, const std::string& text, const std::string& address,
                int64_t now) override;
    int64_t requeueAll() override;
    std::optional<Claim> claim(const std::string& worker, int leaseSeconds) override;
    bool finish(const Claim& claim, const Verifier::Outcome& outcome, int64_t now) override;
    void waitForWork(int milliseconds) override;
    void wakeAll() override;
    std::vector<int64_t> counts() override;

  private:
    SqliteStore() = default;
    // Runs one statement with its values bound in order; calls row for each row.
    class Statement;
    bool exec(const std::string& sql);
    // Checks left by a process of this machine that is gone go back in the queue.
    void releaseDeadLeases();

    sqlite3* db_ = nullptr;
    std::mutex lock_;
    std::mutex waitLock_;
    std::condition_variable wake_;
    uint64_t submissions_ = 0;
};
