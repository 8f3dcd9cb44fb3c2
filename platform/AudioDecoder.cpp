#include "platform/AudioDecoder.h"

#include <time.h>

#include <chrono>

namespace audio {

namespace {

// How often the thread looks for room in the rings when nothing wakes it; a
// ring holds about a second, so this is far inside the time it lasts.
constexpr auto kLookEvery = std::chrono::milliseconds(20);

int64_t threadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

Decoder::~Decoder() {
    stop();
}

void Decoder::add(Stream* stream) {
    std::lock_guard<std::mutex> guard(lock_);
    streams_.push_back(stream);
}

void Decoder::wake() {
    std::lock_guard<std::mutex> guard(lock_);
    if (stopping_) return;
    woken_ = true;
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    changed_.notify_all();
}

void Decoder::stop() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
}

void Decoder::run() {
    std::vector<Stream*> streams;
    while (true) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (stopping_) return;
            woken_ = false;
            streams = streams_;
        }
        // One block for each stream that has room, round and round, so that a
        // tune that just started is never stuck behind another's refill.
        const int64_t before = threadCpuNanoseconds();
        bool worked = true;
        while (worked) {
            worked = false;
            for (Stream* stream : streams)
                worked = stream->service() || worked;
            std::lock_guard<std::mutex> guard(lock_);
            if (stopping_ || woken_) break;
        }
        cpu_.fetch_add(threadCpuNanoseconds() - before, std::memory_order_relaxed);
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait_for(guard, kLookEvery, [this] { return stopping_ || woken_; });
    }
}

} // namespace audio
