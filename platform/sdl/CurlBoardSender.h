// The Linux desktop's sender of runs to a leaderboard, through libcurl: one
// POST of the replay to /api/runs?name=NAME, given up after ten seconds. The
// name's key (which the board gives once, with a name's first run) is kept
// in $XDG_CONFIG_HOME/duskmarrow/board-keys, one "address TAB name TAB key"
// line each, as the board's own command line keeps them, so that either can
// send under a name the other claimed.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sdl/BoardSender.h"

class CurlBoardSender : public BoardSender {
  public:
    CurlBoardSender() = default;
    CurlBoardSender(const CurlBoardSender&) = delete;
    CurlBoardSender& operator=(const CurlBoardSender&) = delete;
    // Waits for a send under way (ten seconds at most).
    ~CurlBoardSender() override;

    void start(const std::string& url, const std::string& name, std::string bytes) override;
    bool busy() const override { return busy_; }
    std::string outcome() const override;

    // The same send on the caller's thread; its outcome line.
    static std::string send(const std::string& url, const std::string& name,
                            const std::string& bytes);
    // The file of kept keys ("" when there is no config folder).
    static std::string keysFile();

  private:
    std::thread worker_;
    std::atomic<bool> busy_{false};
    mutable std::mutex mutex_;
    std::string outcome_;
};
