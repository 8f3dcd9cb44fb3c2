// Sends a replay to a board (duskmarrow-board send) and waits for its check.
// The key a board hands out for a new name is kept in
// $XDG_CONFIG_HOME/duskmarrow/board-keys (one "URL<TAB>NAME<TAB>KEY" line a
// name), or printed when it cannot be kept.
#pragma once

#include <string>

class RunSender {
  public:
    explicit RunSender(std::string url);

    // Sends the bytes under the name; `answer` says what became of the run.
    bool send(const std::string& bytes, const std::string& name, std::string key,
              std::string& answer, std::string& error);

    static std::string keysFile();
    // The kept key for this board and name, or "".
    std::string keptKey(const std::string& name) const;
    bool keepKey(const std::string& name, const std::string& key, std::string& error) const;

  private:
    std::string url_;
    std::string base_; // scheme://host:port
    std::string path_; // the board's path on that host, without a trailing '/'
};
