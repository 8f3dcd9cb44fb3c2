// A test's client of a board: JSON answers, the run's check waited for with a
// deadline.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace httplib {
class Client;
}

class BoardClient {
  public:
    struct Answer {
        int status = 0; // 0: no answer
        nlohmann::json body;
        std::string raw;
    };

    explicit BoardClient(int port);
    ~BoardClient();

    Answer send(const std::string& bytes, const std::string& name, const std::string& key = "");
    Answer get(const std::string& path);
    Answer post(const std::string& path, const std::string& body, const std::string& header = "",
                const std::string& value = "");
    // Waits until the run's check is done; its last answer.
    Answer waitForCheck(long long id, int seconds = 120);

  private:
    std::unique_ptr<httplib::Client> client_;
};
