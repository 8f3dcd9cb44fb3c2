/*
 * Keeps, under one mutex, the times of each address's allowed requests over a sliding window of
 * 60000 milliseconds.
 */
#include "board/RateLimiter.h"

bool RateLimiter::allow(const std::string& address, int64_t now) {
    constexpr int64_t kMinute = 60000;
    std::lock_guard<std::mutex> hold(lock_);
    // Addresses quiet for a minute are forgotten, so the map stays small.
    if (now - lastSweep_ > kMinute) {
        for (auto it = seen_.begin(); it != seen_.end();)
            it = it->second.empty() || now - it->second.back() >= kMinute ? seen_.erase(it) : ++it;
        lastSweep_ = now;
    }
    std::deque<int64_t>& times = seen_[address];
    while (!times.empty() && now - times.front() >= kMinute)
        times.pop_front();
    // A refused request leaves no time behind, so asking again too early does not lengthen the
    // wait.
    if (static_cast<int>(times.size()) >= perMinute_) return false;
    times.push_back(now);
    return true;
}
