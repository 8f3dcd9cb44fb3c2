// Where the board keeps its runs, the names' keys, the reports and the queue
// of checks: one SQLite file on one machine (SqliteStore), or PostgreSQL shared
// by the server and verifiers on other machines (PostgresStore). Every call is
// safe from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/Verifier.h"

class Store {
  public:
    struct Run {
        int64_t id = 0;
        std::string name;
        std::string status; // queued, verifying, verified, rejected
        std::string reason;
        bool valid = false;
        bool finished = false;
        int64_t frames = 0;
        std::string splits = "[]"; // the proven splits, as the runner's JSON array
        int speed = 100;
        bool practice = false;
        int64_t submitted = 0; // seconds since 1970
        int64_t verified = 0;  // when its last check ended; 0 before
        bool hidden = false;
        int checks = 0; // checks completed
        int reports = 0;
    };
    struct Submission {
        std::string name;
        std::string keyHash; // the name's new key, when this submission claims the name
        std::string digest;  // of the bytes: the same file is one run
        std::string bytes;
        std::string address;
        int64_t now = 0;
    };
    struct Submitted {
        int64_t id = 0;
        bool created = false;   // false: the same file was already kept
        bool nameTaken = false; // another submission claimed the name first
    };
    struct Claim {
        int64_t id = 0;
        std::string token; // who holds the lease; only its holder records the check
        std::string bytes;
    };

    virtual ~Store() = default;

    // Opens "sqlite:PATH" or "postgresql://..."; null with the reason.
    static std::unique_ptr<Store> open(const std::string& where, std::string& error);

    // The key hash of a claimed name, or nothing for a free name.
    virtual std::optional<std::string> nameKey(const std::string& name) = 0;
    virtual Submitted submit(const Submission& submission) = 0;
    virtual std::optional<Run> run(int64_t id) = 0;
    virtual std::optional<std::string> replay(int64_t id) = 0;
    // Verified runs not hidden, for the boards.
    virtual std::vector<Run> provenRuns() = 0;
    virtual bool hide(int64_t id) = 0;
    virtual bool report(int64_t id, const std::string& text, const std::string& address,
                        int64_t now) = 0;
    // Every kept run goes back in the queue; returns how many.
    virtual int64_t requeueAll() = 0;

    // The queue: the oldest queued check, or one whose lease ran out.
    virtual std::optional<Claim> claim(const std::string& worker, int leaseSeconds) = 0;
    // Records a check; false when the lease was lost to another verifier.
    virtual bool finish(const Claim& claim, const Verifier::Outcome& outcome, int64_t now) = 0;
    // Waits until a check may be waiting: woken at once by a submission, or
    // after at most the given time (for leases that run out).
    virtual void waitForWork(int milliseconds) = 0;
    // Wakes every waiting verifier of this process (at shutdown).
    virtual void wakeAll() = 0;
    // How many runs are in each state: queued, verifying, verified, rejected.
    virtual std::vector<int64_t> counts() = 0;
};
