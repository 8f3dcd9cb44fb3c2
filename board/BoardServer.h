// The board's HTTP side: the JSON interface under /api, the board's page at /
// and, when given, the game's web build at /play/. Every error is a status with
// {"error": "<one line>"}.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "board/RateLimiter.h"
#include "board/Store.h"
#include "board/Verifier.h"

namespace httplib {
class Server;
}

class BoardServer {
  public:
    struct Settings {
        std::string host = "127.0.0.1";
        int port = 8765;
        std::string page; // the board's page (board/page)
        std::string site; // the game's web build; "" serves no /play/
        std::string adminToken;
        size_t mostBytes = 1u << 20;
        int submissionsPerMinute = 20;
        int boardCacheMilliseconds = 500;
        int threads = 64;
    };

    BoardServer(Store& store, const Verifier& verifier, Settings settings);
    ~BoardServer();

    // Binds the address; false with the reason. Port 0 takes a free port.
    bool bind(std::string& error);
    int port() const { return port_; }
    // Serves until stop().
    void run();
    void stop();

  private:
    void routes();
    std::shared_ptr<const std::string> boardJson();
    void forgetBoard();

    Store& store_;
    const Verifier& verifier_;
    Settings settings_;
    std::unique_ptr<httplib::Server> server_;
    RateLimiter submissions_;
    RateLimiter reports_;
    int port_ = 0;

    std::mutex boardLock_; // held by the one building the board
    std::shared_ptr<const std::string> board_;
    std::atomic<int64_t> boardMade_{0};
};
