/*
 * Posts a replay to a board over HTTP, then polls the run it was given until the check is done or
 * the time is up. The constructor splits the address into the part the client connects to and the
 * path put before each request. A key found by keptKey goes along in a header, and a new one from
 * the answer is stored by keepKey before the polling starts.
 */
#include "board/RunSender.h"

#include <cctype>
#include <chrono>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "platform/PlayerFiles.h"

using nlohmann::json;

namespace {

// Percent-encodes everything but the unreserved characters.
std::string encodeQuery(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken unsigned, since isalnum and the table lookups need values from 0 to 255.
    // A space, 32, gives 32 >> 4 = 2 and 32 & 15 = 0, so %20.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

} // namespace

RunSender::RunSender(std::string url) : url_(std::move(url)) {
    // Trailing slashes go first, so the same board written with or without one finds the same kept
    // keys.
    while (!url_.empty() && url_.back() == '/')
        url_.pop_back();
    const size_t scheme = url_.find("://");
    const size_t slash = url_.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    base_ = url_.substr(0, slash);
    path_ = slash == std::string::npos ? "" : url_.substr(slash);
}

std::string RunSender::keysFile() {
    const std::string folder = PlayerFiles::configFolder();
    return folder.empty() ? "" : folder + "/board-keys";
}

std::string RunSender::keptKey(const std::string& name) const {
    std::string text;
    if (keysFile().empty() || !PlayerFiles::readWhole(keysFile(), text)) return "";
    std::istringstream lines(text);
    std::string line;
    // The tab after the name ends the match, so a key kept for Anna is not taken for Ann.
    const std::string prefix = url_ + "\t" + name + "\t";
    while (std::getline(lines, line))
        if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
    return "";
}

bool RunSender::keepKey(const std::string& name, const std::string& key, std::string& error) const {
    const std::string file = keysFile();
    if (file.empty()) {
        error = PlayerFiles::configFolderMissing();
        return false;
    }
    std::string text;
    PlayerFiles::readWhole(file, text);
    // Ends an unfinished last line, so that the new entry does not run into it.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += url_ + "\t" + name + "\t" + key + "\n";
    // A key file created here gets no rights for group or others. The mask belongs to the whole
    // process, so it is put back right after the write.
    const mode_t old = umask(077);
    const bool written = PlayerFiles::writeWhole(file, text, error);
    umask(old);
    return written;
}

bool RunSender::send(const std::string& bytes, const std::string& name, std::string key,
                     std::string& answer, std::string& error) {
    // A key given by the caller goes before a kept one.
    if (key.empty()) key = keptKey(name);
    httplib::Client client(base_);
    client.set_connection_timeout(10);
    client.set_read_timeout(30);
    httplib::Headers headers;
    if (!key.empty()) headers.emplace("X-Board-Key", key);
    const std::string target = path_ + "/api/runs?name=" + encodeQuery(name);
    const httplib::Result sent = client.Post(target, headers, bytes, "application/octet-stream");
    if (!sent) {
        error = "cannot reach the board at " + url_ + " (" + httplib::to_string(sent.error()) + ")";
        return false;
    }
    const json body = json::parse(sent->body, nullptr, false);
    if (sent->status != 200 && sent->status != 202) {
        error = "the board refused the run (" + std::to_string(sent->status) + "): " +
                (body.is_object() && body.contains("error") ? body["error"].get<std::string>()
                                                            : std::string("no reason given"));
        return false;
    }
    if (!body.is_object() || !body.contains("id") || !body["id"].is_number_integer()) {
        error = "the board's answer is not a run";
        return false;
    }
    const long long id = body["id"].get<long long>();
    std::string keyNote;
    if (body.contains("key") && body["key"].is_string()) {
        const std::string newKey = body["key"].get<std::string>();
        std::string why;
        // When the key cannot be stored, the answer carries it in full, with the reason.
        if (keepKey(name, newKey, why))
            keyNote = "; the name's key is kept in " + keysFile();
        else
            keyNote =
                "; keep the name's key, the board shows it once: " + newKey + " (" + why + ")";
    }

    // Waits for the check, for a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    json run;
    while (std::chrono::steady_clock::now() < deadline) {
        const httplib::Result got = client.Get(path_ + "/api/runs/" + std::to_string(id));
        // A failed request is not an error here; the loop tries again until the deadline.
        if (got && got->status == 200) {
            run = json::parse(got->body, nullptr, false);
            const std::string status = run.value("status", "");
            if (status == "verified" || status == "rejected") break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // If no poll succeeded, run is still null and the status is given as queued.
    const std::string status = run.is_object() ? run.value("status", "queued") : "queued";
    answer = "run " + std::to_string(id) + " " + status;
    if (status == "verified" && run.value("finished", false))
        answer += ": " + run.value("time", std::string());
    const std::string reason = run.is_object() ? run.value("reason", std::string()) : "";
    if (!reason.empty()) answer += " (" + reason + ")";
    answer += keyNote;
    // True means that the board took the run; it may have been rejected or still be waiting, as
    // the answer tells.
    return true;
}
