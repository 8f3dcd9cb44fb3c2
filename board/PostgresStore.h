// The board in PostgreSQL, shared by the server and verifiers on any number of
// machines. A verifier takes a check with SELECT ... FOR UPDATE SKIP LOCKED
// under a lease timed by the database's clock; a verifier that dies loses its
// lease and the check goes to another. Submissions NOTIFY board_queue, which
// wakes every listening verifier; a slow poll catches leases that ran out.
// A connection lost (the database restarted) is made again on the next call.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "board/Store.h"

struct pg_conn;

class PostgresStore : public Store {
  public:
    ~PostgresStore() override;
    static std::unique_ptr<PostgresStore> open(const std::string& url, std::string& error);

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
    class Query;
    explicit PostgresStore(std::string url) : url_(std::move(url)) {}
    // Runs the work on a connection of the pool; when the connection was lost
    // on the way, makes it again and runs the work once more.
    void withConnection(const std::function<void(pg_conn*)>& work);
    pg_conn* connect(std::string& error);
    void listen();
    void wake();

    std::string url_;
    std::mutex poolLock_;
    std::vector<pg_conn*> idle_;

    std::once_flag listening_;
    std::thread listener_;
    std::atomic<bool> stopping_{false};
    std::mutex waitLock_;
    std::condition_variable wake_;
    uint64_t wakes_ = 0;
};
