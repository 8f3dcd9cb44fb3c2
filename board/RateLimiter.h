// At most so many requests from one address in any minute.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

class RateLimiter {
  public:
    explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}
    // Counts a request at `now` (milliseconds); false when it is one too many.
    bool allow(const std::string& address, int64_t now);

  private:
    int perMinute_;
    std::mutex lock_;
    std::map<std::string, std::deque<int64_t>> seen_;
    int64_t lastSweep_ = 0;
};
