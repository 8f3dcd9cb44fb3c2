// Sends the player's best run to a leaderboard (duskmarrow-board), which
// re-plays it before it ranks it. Only the Linux desktop build can send
// (through libcurl); on the page and on Windows make() gives none and the
// title offers no entry for it.
#pragma once

#include <memory>
#include <string>

class BoardSender {
  public:
    virtual ~BoardSender() = default;

    // This build's sender, or null where runs are not sent.
    static std::unique_ptr<BoardSender> make();

    // Sends the replay file's bytes to the board at `url` under `name`, on a
    // thread of its own so that the menu never waits; nothing while a send is
    // under way. The name's key is sent with it when one is kept, and a new
    // key the board gives is kept.
    virtual void start(const std::string& url, const std::string& name, std::string bytes) = 0;
    virtual bool busy() const = 0;
    // The last send's outcome in one line ("" before the first ends): "Sent:
    // run 4 queued", "Sent before: run 4", the board's own error line, or "The
    // board could not be reached".
    virtual std::string outcome() const = 0;
};
