/*
 * Posts a replay to a board over HTTP and turns the reply into one line of text for the menu.
 * start() runs send() on a worker thread; the other thread meanwhile follows it through an atomic
 * busy flag and an outcome that a mutex guards. send() looks up the name's key in the keys file,
 * makes the request, and picks the fields it needs out of the JSON answer with small scanners. A
 * key found in an accepted answer is added to the file, where the next send to that address under
 * that name finds it.
 */
#include "platform/sdl/CurlBoardSender.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <cctype>
#include <mutex>
#include <sstream>

#include "platform/PlayerFiles.h"

namespace {

// A long, because curl_easy_setopt is variadic and reads a long for the timeout options.
constexpr long kTimeoutSeconds = 10;
// The board's answers are short; a longer one is not the board's.
constexpr size_t kMaxAnswer = 64 * 1024;

// The address as the board's command line keeps it: without trailing slashes.
std::string trimmedUrl(std::string url) {
    // The trimmed form goes into both the request and the keys file, so an address finds the same
    // key with or without a final slash.
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

// Percent-encodes everything but the unreserved characters.
std::string encodeQuery(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that a byte above 127 is a valid argument for isalnum and its shift gives an
    // index from 0 to 15: the byte 0xC3 becomes %C3.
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

// Where a field's value starts in the board's flat JSON answer, or npos.
size_t fieldValue(const std::string& json, const std::string& field) {
    const std::string quoted = "\"" + field + "\"";
    // A match with no colon after it is a value that spells the field's name, so the search goes
    // on: in {"a":"id","id":4} the first "id" is passed over and the second leads to the 4.
    for (size_t at = json.find(quoted); at != std::string::npos; at = json.find(quoted, at + 1)) {
        size_t i = at + quoted.size();
        while (i < json.size() && std::isspace(static_cast<unsigned char>(json[i])))
            ++i;
        if (i < json.size() && json[i] == ':') {
            ++i;
            while (i < json.size() && std::isspace(static_cast<unsigned char>(json[i])))
                ++i;
            return i;
        }
    }
    return std::string::npos;
}

// A string field ("" when it is missing or not a string); escapes undone,
// anything beyond plain ASCII shown as '?'.
bool stringField(const std::string& json, const std::string& field, std::string& out) {
    size_t i = fieldValue(json, field);
    if (i == std::string::npos || i >= json.size() || json[i] != '"') return false;
    out.clear();
    for (++i; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= json.size()) return false;
        switch (json[i]) {
        case 'n':
        case 'r':
        case 't':
            out += ' ';
            break;
        case 'u':
            out += '?';
            i += 4;
            break;
        default:
            out += json[i];
        }
    }
    // The text ended before the closing quote. out may hold part of the value by now, so callers
    // must go by the result.
    return false;
}

bool numberField(const std::string& json, const std::string& field, long long& out) {
    size_t i = fieldValue(json, field);
    if (i == std::string::npos || i >= json.size() ||
        !std::isdigit(static_cast<unsigned char>(json[i])))
        return false;
    out = 0;
    for (; i < json.size() && std::isdigit(static_cast<unsigned char>(json[i])); ++i) {
        // Tested before each further digit, so out cannot pass 10,000,000,000,009 and never
        // overflows.
        if (out > 1'000'000'000'000LL) return false;
        out = out * 10 + (json[i] - '0');
    }
    return true;
}

// libcurl's write callback, called for each piece of the body as it comes. Returning another
// number than the bytes handed in makes libcurl abort, so an answer that would pass kMaxAnswer
// ends as a failed transfer in send().
size_t takeAnswer(char* data, size_t size, size_t count, void* to) {
    std::string& answer = *static_cast<std::string*>(to);
    const size_t bytes = size * count;
    if (answer.size() + bytes > kMaxAnswer) return 0;
    answer.append(data, bytes);
    return bytes;
}

std::string keptKey(const std::string& url, const std::string& name) {
    std::string text;
    const std::string file = CurlBoardSender::keysFile();
    if (file.empty() || !PlayerFiles::readWhole(file, text)) return "";
    std::istringstream lines(text);
    std::string line;
    // The tab after the name is part of the prefix, so a key kept for "Anna" is not taken for
    // "Ann".
    const std::string prefix = url + "\t" + name + "\t";
    while (std::getline(lines, line))
        if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
    return "";
}

// Adds the name's key to the file, readable by the player alone.
bool keepKey(const std::string& url, const std::string& name, const std::string& key,
             std::string& error) {
    const std::string file = CurlBoardSender::keysFile();
    if (file.empty()) {
        error = PlayerFiles::configFolderMissing();
        return false;
    }
    std::string text;
    PlayerFiles::readWhole(file, text);
    // Without this, a last line that lacks its newline would run into the new entry, spoiling the
    // old key and hiding the new one.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += url + "\t" + name + "\t" + key + "\n";
    // The mask belongs to the whole process, not to this thread, so the old one is put back right
    // after the write.
    const mode_t old = umask(077);
    const bool written = PlayerFiles::writeWhole(file, text, error);
    umask(old);
    return written;
}

} // namespace

std::unique_ptr<BoardSender> BoardSender::make() {
    return std::make_unique<CurlBoardSender>();
}

// Destroying a std::thread that is still joinable ends the program, and the worker writes to this
// object's members, so it must be joined even when its send is long over.
CurlBoardSender::~CurlBoardSender() {
    if (worker_.joinable()) worker_.join();
}

std::string CurlBoardSender::keysFile() {
    const std::string folder = PlayerFiles::configFolder();
    return folder.empty() ? "" : folder + "/board-keys";
}

void CurlBoardSender::start(const std::string& url, const std::string& name, std::string bytes) {
    if (busy_) return;
    if (worker_.joinable()) worker_.join();
    // Set before the thread exists, so that the worker's store of false comes after it.
    busy_ = true;
    worker_ = std::thread([this, url, name, bytes = std::move(bytes)] {
        const std::string line = send(url, name, bytes);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            outcome_ = line;
        }
        // Cleared last, so that whoever sees busy() turn false finds this send's outcome already
        // stored.
        busy_ = false;
    });
}

std::string CurlBoardSender::outcome() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return outcome_;
}

std::string CurlBoardSender::send(const std::string& address, const std::string& name,
                                  const std::string& bytes) {
    static std::once_flag started;
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    const std::string url = trimmedUrl(address);
    const std::string key = keptKey(url, name);

    CURL* curl = curl_easy_init();
    if (curl == nullptr) return "The board could not be reached";
    std::string answer;
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
    if (!key.empty()) headers = curl_slist_append(headers, ("X-Board-Key: " + key).c_str());
    const std::string target = url + "/api/runs?name=" + encodeQuery(name);
    curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer and does not copy the body, so bytes must live until
    // curl_easy_perform returns. The size is given apart because a replay may contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, bytes.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, takeAnswer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
    // No signals from a thread that is not the main one.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK || status == 0) return "The board could not be reached";

    long long id = 0;
    // 202 is a run newly queued and 200 one sent before; with another status the board's own error
    // text is preferred to the bare number.
    if (status != 200 && status != 202) {
        std::string error;
        if (stringField(answer, "error", error) && !error.empty()) return error;
        return "The board refused the run (" + std::to_string(status) + ")";
    }
    if (!numberField(answer, "id", id)) return "The board's answer is not a run";
    std::string line = status == 202 ? "Sent: run " + std::to_string(id) + " queued"
                                     : "Sent before: run " + std::to_string(id);
    std::string newKey;
    // The run is already accepted here, so a key that cannot be written only adds its reason to
    // the line.
    if (stringField(answer, "key", newKey) && !newKey.empty()) {
        std::string why;
        if (!keepKey(url, name, newKey, why)) line += " (the name's key is not kept: " + why + ")";
    }
    return line;
}
