/*
 * Answers the board's API requests by turning them into calls on the store and the verifier's
 * screening, and the results into JSON lines or replay bytes. The constructor lays out the routes;
 * after that bind() must succeed before run(), which holds its thread until another thread calls
 * stop(). Handlers run on several pool threads at once and share the store, two rate limiters and
 * one ready-made board text. A store failure travels as an exception to one common handler, which
 * answers 503, so the routes don't catch it themselves.
 */
#include "board/BoardServer.h"

#include <ctime>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "board/Ranking.h"
#include "board/Secrets.h"

using nlohmann::json;

namespace {

void fail(httplib::Response& res, int status, const std::string& error) {
    res.status = status;
    res.set_content(json{{"error", error}}.dump() + "\n", "application/json");
}

void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump() + "\n", "application/json");
}

// Counts on the steady clock, so a change of the system's time can't stretch or shorten a rate
// limit or the board's age. The value means nothing outside this process; times that are stored
// come from std::time instead.
int64_t nowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A name is 1 to 32 characters of UTF-8 text without control characters. It
// may hold anything else, markup included: the page shows it as text.
bool goodName(const std::string& name, std::string& error) {
    size_t characters = 0;
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The lead byte's high bits give the length of the sequence, and 0 means it can't begin
        // one. For example C3 A9 is one character: C3 >> 5 is 6, so the length is 2, and A9 >> 6
        // is 2, as a continuation byte must be. A9 on its own gives 0 and is refused.
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The end is checked before the loop below, which would otherwise read past a name cut off
        // inside a character.
        if (length == 0 || i + static_cast<size_t>(length) > name.size()) {
            error = "the name is not UTF-8 text";
            return false;
        }
        for (int k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(name[i + static_cast<size_t>(k)]) >> 6) != 2) {
                error = "the name is not UTF-8 text";
                return false;
            }
        if (c < 0x20 || c == 0x7F) {
            error = "the name holds a control character";
            return false;
        }
        i += static_cast<size_t>(length);
        ++characters;
    }
    // The limit counts characters, not bytes: 32 characters of four bytes each pass with 128
    // bytes.
    if (characters == 0 || characters > 32) {
        error = "a name is 1 to 32 characters";
        return false;
    }
    return true;
}

// Expects digits only, as the routes' (\d+) delivers them. Eighteen digits are at most
// 999999999999999999, which fits an int64_t, so stoll can't overflow here. Zero is refused, and
// after a false the id may still hold its old value.
bool parseId(const std::string& text, int64_t& id) {
    if (text.empty() || text.size() > 18) return false;
    id = std::stoll(text);
    return id > 0;
}

json runJson(const Store::Run& run) {
    json out = {{"id", run.id},
                {"name", run.name},
                {"status", run.status},
                {"reason", run.reason},
                {"submitted", run.submitted},
                {"verified", run.verified ? json(run.verified) : json(nullptr)},
                {"hidden", run.hidden},
                {"reports", run.reports},
                {"checks", run.checks}};
    // The result columns count only while the status is "verified". A rejected run has figures
    // written too, and a run put back in the queue keeps those of its last check, so both are
    // withheld here. The "verified" time above isn't withheld and can be set on a run that is
    // queued again.
    const bool proven = run.status == "verified";
    out["valid"] = proven && run.valid;
    out["finished"] = proven && run.finished;
    out["frames"] = proven ? json(run.frames) : json(nullptr);
    out["time"] = proven ? json(Proof::formatTime(run.frames)) : json(nullptr);
    out["splits"] = proven ? json::parse(run.splits, nullptr, false) : json::array();
    out["speed"] = proven ? json(run.speed) : json(nullptr);
    out["practice"] = proven ? json(run.practice) : json(nullptr);
    // Each condition can take a run off the ranking by itself: a verified, valid and finished run
    // at speed 90 is not ranked, nor is one at speed 100 that is hidden.
    out["ranked"] =
        proven && run.valid && run.finished && run.speed == 100 && !run.practice && !run.hidden;
    return out;
}

} // namespace

// The store and the verifier are held by reference and must outlive the server. The limiters read
// settings_ and not the parameter, which has been moved from by then; this relies on settings_
// being declared before them.
BoardServer::BoardServer(Store& store, const Verifier& verifier, Settings settings)
    : store_(store), verifier_(verifier), settings_(std::move(settings)),
      server_(new httplib::Server()), submissions_(settings_.submissionsPerMinute),
      reports_(settings_.submissionsPerMinute) {
    routes();
}

// Defined here because the header only declares httplib::Server, and unique_ptr needs the whole
// type to delete it.
BoardServer::~BoardServer() = default;

bool BoardServer::bind(std::string& error) {
    if (settings_.port == 0) {
        port_ = server_->bind_to_any_port(settings_.host);
    } else if (server_->bind_to_port(settings_.host, settings_.port)) {
        port_ = settings_.port;
    } else {
        port_ = -1;
    }
    // Both ways of binding end in port_: the library returns a negative port when no free one
    // could be bound, and a refused fixed port sets -1, so one test covers both.
    if (port_ <= 0) {
        error = "cannot listen on " + settings_.host + ":" + std::to_string(settings_.port);
        return false;
    }
    return true;
}

void BoardServer::run() {
    server_->listen_after_bind();
}

void BoardServer::stop() {
    server_->stop();
}

// The returned pointer keeps its text alive while an answer is written, even if the board is
// replaced or forgotten meanwhile.
std::shared_ptr<const std::string> BoardServer::boardJson() {
    // Readers take the board as last built; one of them builds it anew when it
    // is older than the cache's time, while the others go on with the old one.
    std::shared_ptr<const std::string> board = std::atomic_load(&board_);
    const int64_t now = nowMilliseconds();
    if (board && now - boardMade_.load() < settings_.boardCacheMilliseconds) return board;
    std::unique_lock<std::mutex> building(boardLock_, std::try_to_lock);
    if (!building.owns_lock()) {
        if (board) return board;
        // Without an old board there is nothing to hand out, so this reader waits for the builder.
        // It then looks again, since the board is usually there by now; if the build threw or the
        // board was forgotten in between, it builds one itself.
        building.lock();
        if ((board = std::atomic_load(&board_))) return board;
    }
    board = std::make_shared<const std::string>(Ranking::build(store_.provenRuns()).dump() + "\n");
    std::atomic_store(&board_, board);
    // The age runs from the end of the build. With 500 ms, a board finished at 10000 is still
    // served at 10499, and at 10500 the next request builds a new one. If the store throws above,
    // the old board stays in place.
    boardMade_ = nowMilliseconds();
    return board;
}

// Waits for a build in progress, which may have read the runs before the change, and only then
// drops the board. Without the lock, that build could store its outdated text after this call.
void BoardServer::forgetBoard() {
    std::lock_guard<std::mutex> hold(boardLock_);
    std::atomic_store(&board_, std::shared_ptr<const std::string>());
}

void BoardServer::routes() {
    httplib::Server& s = *server_;
    const int threads = settings_.threads;
    // The library calls this when it starts to listen and owns the pool it gets. A kept connection
    // occupies one thread, so the thread count bounds how many connections are served at once.
    s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // A little more than the largest file taken, so that the answer to a file
    // too large is this board's own.
    s.set_payload_max_length(settings_.mostBytes + 1);
    // A reader keeps its connection: new connections queue behind the
    // library's short listen backlog, and a dropped SYN costs a second.
    s.set_keep_alive_timeout(5);
    s.set_keep_alive_max_count(100000);

    s.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr e) {
            std::string what = "the board failed to answer";
            try {
                // Rethrowing is the way to reach the message inside an exception_ptr; anything
                // that isn't a std::exception leaves the general text.
                if (e) std::rethrow_exception(e);
            } catch (const std::exception& error) {
                what = std::string("the board's store: ") + error.what();
            } catch (...) {
            }
            fail(res, 503, what);
        });
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library comes here for a route's own error answers too; a body means fail() has
        // already given the reason, which must not be overwritten.
        if (!res.body.empty()) return;
        if (res.status == 413)
            fail(res, 413, "the file is larger than any replay the board takes (1 MiB)");
        else if (res.status == 404)
            fail(res, 404, "nothing here");
        else
            fail(res, res.status, "the request was refused");
    });
    // The board's page takes nothing from elsewhere and runs no script but its own.
    s.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Content-Type-Options", "nosniff");
        if (req.path.rfind("/play", 0) != 0)
            res.set_header("Content-Security-Policy",
                           "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'");
    });

    // The checks run from cheap to costly: the rate limit, the size and the name come before the
    // file is screened, hashed or taken to the store. A refused file still counts against its
    // sender's limit.
    s.Post("/api/runs", [this](const httplib::Request& req, httplib::Response& res) {
        if (!submissions_.allow(req.remote_addr, nowMilliseconds()))
            return fail(res, 429, "too many runs sent from this address in a minute");
        if (req.body.size() > settings_.mostBytes)
            return fail(res, 413, "the file is larger than any replay the board takes (1 MiB)");
        const std::string name = req.get_param_value("name");
        std::string error;
        if (!goodName(name, error)) return fail(res, 400, error);
        if (!verifier_.screen(req.body, error)) return fail(res, 400, error);

        Store::Submission submission;
        submission.name = name;
        submission.digest = Secrets::sha256Hex(req.body);
        submission.bytes = req.body;
        submission.address = req.remote_addr;
        submission.now = std::time(nullptr);
        // A name with a stored hash must come with its key. For such a name submission.keyHash
        // stays empty, which tells submit() not to claim it.
        const std::optional<std::string> keyHash = store_.nameKey(name);
        std::string newKey;
        if (keyHash) {
            const std::string sent = req.get_header_value("X-Board-Key");
            if (sent.empty()) return fail(res, 403, "this name is taken: send its key");
            if (!Secrets::sameText(Secrets::sha256Hex(sent), *keyHash))
                return fail(res, 403, "the key is not this name's");
        } else {
            // Only the hash goes to the store, so the answer to this request is the one place
            // where the new key can be read.
            newKey = Secrets::randomHex(16);
            submission.keyHash = Secrets::sha256Hex(newKey);
        }
        const Store::Submitted done = store_.submit(submission);
        // Another request may have claimed the name since nameKey() was asked; submit() settles
        // that, and the key made above is then dropped.
        if (done.nameTaken) return fail(res, 403, "this name is taken: send its key");
        // The same bytes were sent before. The answer points to the earlier run and carries no
        // key, because the name was not claimed.
        if (!done.created) {
            const std::optional<Store::Run> run = store_.run(done.id);
            return answer(
                res, 200,
                {{"id", done.id}, {"status", run ? run->status : "queued"}, {"same", true}});
        }
        json body = {{"id", done.id}, {"status", "queued"}};
        if (!newKey.empty()) body["key"] = newKey;
        answer(res, 202, body);
    });

    s.Get(R"(/api/runs/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
        int64_t id = 0;
        if (!parseId(req.matches[1], id)) return fail(res, 404, "no such run");
        const std::optional<Store::Run> run = store_.run(id);
        if (!run) return fail(res, 404, "no such run");
        answer(res, 200, runJson(*run));
    });

    s.Get(R"(/api/runs/(\d+)/replay)", [this](const httplib::Request& req, httplib::Response& res) {
        int64_t id = 0;
        std::optional<std::string> bytes;
        if (parseId(req.matches[1], id)) bytes = store_.replay(id);
        // An id that can't be parsed and one the store doesn't know both leave bytes empty and end
        // here.
        if (!bytes) return fail(res, 404, "no such run");
        res.set_header("Content-Disposition", "attachment; filename=\"duskmarrow-run-" +
                                                  std::to_string(id) + ".dmreplay\"");
        res.set_content(*bytes, "application/octet-stream");
    });

    s.Get("/api/board", [this](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-cache");
        res.set_content(*boardJson(), "application/json");
    });

    s.Post(R"(/api/runs/(\d+)/hide)", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string sent = req.get_header_value("X-Board-Admin");
        // An empty token turns hiding off. Without that test, a request with no header would
        // compare equal to it.
        if (settings_.adminToken.empty() || !Secrets::sameText(sent, settings_.adminToken))
            return fail(res, 403, "hiding a run takes the board's admin token");
        int64_t id = 0;
        if (!parseId(req.matches[1], id) || !store_.hide(id)) return fail(res, 404, "no such run");
        // Must follow the store's change: a board built between the two would otherwise still show
        // the run until its time ran out.
        forgetBoard();
        answer(res, 200, {{"id", id}, {"hidden", true}});
    });

    s.Post(R"(/api/runs/(\d+)/report)",
           [this](const httplib::Request& req, httplib::Response& res) {
               // Reports have a limiter of their own, with the same rate as submissions, so
               // sending runs doesn't use up the reports.
               if (!reports_.allow(req.remote_addr, nowMilliseconds()))
                   return fail(res, 429, "too many reports from this address in a minute");
               if (req.body.size() > 2000) return fail(res, 413, "a report is at most 2000 bytes");
               int64_t id = 0;
               if (!parseId(req.matches[1], id) ||
                   !store_.report(id, req.body, req.remote_addr, std::time(nullptr)))
                   return fail(res, 404, "no such run");
               answer(res, 200, {{"id", id}, {"reported", true}});
           });

    // The library takes the first pattern that matches, so this one has to stay behind the other
    // GET routes under /api.
    s.Get("/api/.*",
          [](const httplib::Request&, httplib::Response& res) { fail(res, 404, "nothing here"); });

    if (!settings_.site.empty()) {
        s.set_mount_point("/play", settings_.site);
        s.Get("/play",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/play/"); });
    }
    s.set_mount_point("/", settings_.page);
    // Browsers compile WebAssembly while it streams in only when it arrives with this type.
    s.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    s.set_file_extension_and_mimetype_mapping("dmreplay", "application/octet-stream");
}
