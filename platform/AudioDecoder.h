// The thread that keeps every playing tune's stream decoded a little ahead.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/AudioStream.h"

namespace audio {

class Decoder {
  public:
    ~Decoder();
    // Streams are added once and served until stop.
    void add(Stream* stream);
    // Something changed (a tune started): look at the streams now rather than
    // at the next regular look. Starts the thread on first use.
    void wake();
    // Ends the thread; streams are served no more.
    void stop();
    // CPU time the thread has spent decoding, in nanoseconds.
    int64_t cpuNanoseconds() const { return cpu_.load(std::memory_order_relaxed); }

  private:
    void run();

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Stream*> streams_;
    bool woken_ = false;
    bool stopping_ = false;
    std::thread thread_;
    std::atomic<int64_t> cpu_{0};
};

} // namespace audio
