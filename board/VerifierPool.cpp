/*
 * Runs the checks: checkOne() claims a run, has the verifier play it and hands the outcome back to
 * the store under the same claim. The threads of start() repeat this in loop() until stop(), while
 * drain() does it in the caller's thread and returns at the first empty claim.
 */
#include "board/VerifierPool.h"

#include <cstdio>
#include <ctime>
#include <exception>

#include "board/WorkerId.h"

VerifierPool::VerifierPool(Store& store, const Verifier& verifier, Settings settings)
    : store_(store), verifier_(verifier), settings_(settings) {}

VerifierPool::~VerifierPool() {
    stop();
}

void VerifierPool::start() {
    for (int i = 0; i < settings_.threads; ++i)
        threads_.emplace_back([this, i] { loop(i); });
}

void VerifierPool::stop() {
    // Set before the wake, so that a woken thread sees it and leaves its loop. A check under way
    // is finished first.
    stopping_ = true;
    store_.wakeAll();
    for (std::thread& thread : threads_)
        thread.join();
    // Emptied so that the destructor's own stop() finds nothing left to join.
    threads_.clear();
}

bool VerifierPool::checkOne(const std::string& worker) {
    const std::optional<Store::Claim> claim = store_.claim(worker, settings_.leaseSeconds);
    if (!claim) return false;
    const Verifier::Outcome outcome = verifier_.check(claim->bytes);
    const bool recorded = store_.finish(*claim, outcome, std::time(nullptr));
    if (!settings_.quiet) {
        std::fprintf(stderr, "duskmarrow-board: run %lld %s%s%s\n",
                     static_cast<long long>(claim->id),
                     !recorded          ? "checked after its lease ran out; not recorded"
                     : outcome.verified ? "verified"
                                        : "rejected",
                     outcome.reason.empty() ? "" : ": ", outcome.reason.c_str());
    }
    // True even when the lease was lost: a run was taken, so the caller asks for the next one
    // without waiting.
    return true;
}

void VerifierPool::loop(int thread) {
    const std::string worker = WorkerId::make(thread);
    while (!stopping_) {
        bool worked = false;
        try {
            worked = checkOne(worker);
        } catch (const std::exception& e) {
            // The database is away (restarting, unreachable): the lease keeps
            // the check safe; try again at the next poll.
            std::fprintf(stderr, "duskmarrow-board: verifier: %s\n", e.what());
        }
        // Reached without work when the queue is empty or the store threw, so neither case spins.
        if (!worked && !stopping_) store_.waitForWork(settings_.pollMilliseconds);
    }
}

int64_t VerifierPool::drain() {
    const std::string worker = WorkerId::make(settings_.threads);
    int64_t done = 0;
    while (checkOne(worker))
        ++done;
    return done;
}
