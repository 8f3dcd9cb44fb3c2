// The verifier threads: each takes the oldest check from the store under a
// lease, re-plays it in the sandbox and records what it proved. Idle threads
// sleep until the store wakes them (a submission) or a slow poll comes round
// (for leases that ran out elsewhere).
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "board/Store.h"
#include "board/Verifier.h"

class VerifierPool {
  public:
    struct Settings {
        int threads = 1;
        int leaseSeconds = 70;
        int pollMilliseconds = 2000;
        bool quiet = false;
    };

    VerifierPool(Store& store, const Verifier& verifier, Settings settings);
    ~VerifierPool();

    void start();
    void stop();
    // Works in the calling thread until the queue holds nothing to take.
    int64_t drain();

  private:
    // Takes and checks one run; false when nothing could be taken.
    bool checkOne(const std::string& worker);
    void loop(int thread);

    Store& store_;
    const Verifier& verifier_;
    Settings settings_;
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> threads_;
};
