/*
 * Sends a test's HTTP requests to a board on the loopback address and turns each reply into an
 * Answer. Requests go through one httplib client and then through read(), so a failed connection
 * shows as status 0 instead of an exception. waitForCheck() polls through get() until the run is
 * settled or time is up.
 */
#include "BoardClient.h"

#include <chrono>
#include <httplib.h>
#include <thread>

namespace {

BoardClient::Answer read(const httplib::Result& result) {
    BoardClient::Answer answer;
    if (!result) return answer;
    answer.status = result->status;
    answer.raw = result->body;
    // Parsing without exceptions: a body that isn't JSON leaves a discarded value here, and its
    // text is still in raw.
    answer.body = nlohmann::json::parse(result->body, nullptr, false);
    return answer;
}

// Escapes every byte, letters too, so "a" becomes "%61" and no character of a name can end the
// query. The unsigned char keeps both digit indexes within 0 to 15.
std::string encode(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out += '%';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace

BoardClient::BoardClient(int port) : client_(new httplib::Client("127.0.0.1", port)) {
    client_->set_read_timeout(60);
}

// Defined here because the header only forward-declares httplib::Client, and unique_ptr needs the
// full type to delete it.
BoardClient::~BoardClient() = default;

BoardClient::Answer BoardClient::send(const std::string& bytes, const std::string& name,
                                      const std::string& key) {
    httplib::Headers headers;
    if (!key.empty()) headers.emplace("X-Board-Key", key);
    return read(client_->Post(("/api/runs?name=" + encode(name)).c_str(), headers, bytes,
                              "application/octet-stream"));
}

BoardClient::Answer BoardClient::get(const std::string& path) {
    return read(client_->Get(path.c_str()));
}

BoardClient::Answer BoardClient::post(const std::string& path, const std::string& body,
                                      const std::string& header, const std::string& value) {
    httplib::Headers headers;
    if (!header.empty()) headers.emplace(header, value);
    return read(client_->Post(path.c_str(), headers, body, "text/plain"));
}

BoardClient::Answer BoardClient::waitForCheck(long long id, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    Answer answer;
    while (std::chrono::steady_clock::now() < deadline) {
        answer = get("/api/runs/" + std::to_string(id));
        // A failed request or a non-object body counts as not done yet, so polling goes on.
        const std::string status =
            answer.body.is_object() ? answer.body.value("status", std::string()) : "";
        if (status == "verified" || status == "rejected") return answer;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return answer;
}
