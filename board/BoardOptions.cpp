/*
 * Turns the words of the command line into settings for the server, the verifiers and their pool.
 * parse() first sets the defaults that options may replace, then reads the options, and only then
 * works out what depends on several of them or on the machine: the lease, the database, the game
 * data and the page. The first failure fills error and ends it with the fields partly set, so a
 * caller must not use them after false.
 */
#include "board/BoardOptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "platform/DataPath.h"
#include "platform/PlayerFiles.h"

namespace {

std::string programFolder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    // readlink adds no terminating zero, so the length it returns bounds the string.
    std::string out(path, static_cast<size_t>(n));
    // /usr/bin/duskmarrow-board gives /usr/bin; a program in the root folder gives an empty
    // string, which still makes a right path once "/name" is added.
    return out.substr(0, out.rfind('/'));
}

// Takes the whole text or nothing: 12x stops at the x, and an empty text or a number too big for
// long (errno) is refused. value is overwritten even when the answer is false.
bool number(const std::string& text, long low, long high, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && errno == 0 && *end == '\0' && value >= low && value <= high;
}

bool folderExists(const std::string& path) {
    return access(path.c_str(), R_OK | X_OK) == 0;
}

} // namespace

const char* BoardOptions::usage() {
    // These defaults and limits are plain text; a change in parse() or in the Settings must be
    // repeated here by hand.
    return "usage: duskmarrow-board COMMAND [options]\n"
           "  serve      the board: its page at /, its JSON at /api, and verifiers\n"
           "  work       verifiers only, for a board kept in PostgreSQL\n"
           "  reverify   check every kept run again, then stop\n"
           "  send FILE --to URL --name NAME [--key KEY]\n"
           "             send a replay to a board; the name's key is kept in\n"
           "             $XDG_CONFIG_HOME/duskmarrow/board-keys\n"
           "options:\n"
           "  --db WHERE          sqlite:PATH (default sqlite:$XDG_DATA_HOME/duskmarrow/\n"
           "                      board.sqlite) or postgresql://...\n"
           "  --listen HOST:PORT  where serve listens (default 127.0.0.1:8765)\n"
           "  --site DIR          the game's web build, served at /play/\n"
           "  --page DIR          the board's page (default: beside the program)\n"
           "  --admin-token-file F  the token that hides runs (default\n"
           "                      $XDG_CONFIG_HOME/duskmarrow/board-admin-token, made when\n"
           "                      missing)\n"
           "  --verifiers N       verifier threads (default: the machine's cores)\n"
           "  --runner PATH       duskmarrow-headless (default: beside this program)\n"
           "  --data DIR          the game's data folder, for the board and the runner\n"
           "  --timeout S         wall-clock seconds a re-play may take (default 60)\n"
           "  --lease S           seconds a verifier holds a check (default timeout + 10)\n"
           "  --memory MIB        the runner's address space (default 2048, none in a build\n"
           "                      with AddressSanitizer; 0: no cap)\n"
           "  --poll-ms MS        idle verifiers look again this often (default 2000)\n"
           "  --rate N            runs one address may send a minute (default 20)\n"
           "  --quiet             say nothing of each check\n";
}

bool BoardOptions::parse(const std::vector<std::string>& words, std::string& error) {
    if (words.empty()) {
        error = "give a command: serve, work, reverify or send (see --help)";
        return false;
    }
    command = words[0];
    if (command != "serve" && command != "work" && command != "reverify" && command != "send") {
        error = "unknown command " + command + " (see --help)";
        return false;
    }
    const std::string exe = programFolder();
    verifier.runner = exe + "/duskmarrow-headless";
    // hardware_concurrency may return 0 when it cannot tell, hence at least one thread.
    pool.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // -1 means no --lease was given; its default depends on --timeout, which may come later on the
    // line.
    long lease = -1;
    long value = 0;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& option = words[i];
        if (option == "--quiet") {
            pool.quiet = true;
            continue;
        }
        // Only the first bare word is the file; a second one falls through and is refused as an
        // option.
        if (command == "send" && option.rfind("--", 0) != 0 && file.empty()) {
            file = option;
            continue;
        }
        if (i + 1 >= words.size()) {
            error = option + " needs a value (see --help)";
            return false;
        }
        const std::string& next = words[++i];
        if (option == "--db") {
            db = next;
        } else if (option == "--listen") {
            // The last colon splits host and port, so [::1]:8765 gives host [::1] and port 8765.
            const size_t colon = next.rfind(':');
            if (colon == std::string::npos || !number(next.substr(colon + 1), 0, 65535, value)) {
                error = "--listen takes HOST:PORT";
                return false;
            }
            server.host = next.substr(0, colon);
            server.port = static_cast<int>(value);
        } else if (option == "--site") {
            server.site = next;
        } else if (option == "--page") {
            server.page = next;
        } else if (option == "--admin-token-file") {
            adminTokenFile = next;
        } else if (option == "--runner") {
            verifier.runner = next;
        } else if (option == "--data") {
            verifier.data = next;
        } else if (option == "--to") {
            to = next;
        } else if (option == "--name") {
            name = next;
        } else if (option == "--key") {
            key = next;
        } else if (option == "--verifiers" && number(next, 0, 256, value)) {
            pool.threads = static_cast<int>(value);
        } else if (option == "--timeout" && number(next, 1, 3600, value)) {
            verifier.limits.wallSeconds = static_cast<int>(value);
            verifier.limits.cpuSeconds = static_cast<int>(value);
        } else if (option == "--lease" && number(next, 1, 86400, value)) {
            lease = value;
        } else if (option == "--memory" && number(next, 0, 1 << 20, value)) {
            verifier.limits.memoryMiB = value;
        } else if (option == "--poll-ms" && number(next, 10, 600000, value)) {
            pool.pollMilliseconds = static_cast<int>(value);
        } else if (option == "--rate" && number(next, 1, 1000000, value)) {
            server.submissionsPerMinute = static_cast<int>(value);
        } else {
            // Known options end here too when number() refuses their value: --verifiers 300 is
            // outside 0 to 256.
            error = "bad option " + option + " " + next + " (see --help)";
            return false;
        }
    }
    // Worked out after the loop so that the order of the options does not matter: --timeout 120
    // alone gives a lease of 130.
    pool.leaseSeconds = lease > 0 ? static_cast<int>(lease) : verifier.limits.wallSeconds + 10;
    if (pool.leaseSeconds <= verifier.limits.wallSeconds) {
        error = "--lease must be longer than --timeout, or a slow check would be taken twice";
        return false;
    }
    // send needs no database, game data or page, so it returns before those are looked for. The
    // key may stay empty.
    if (command == "send") {
        if (file.empty() || to.empty() || name.empty()) {
            error = "send takes FILE --to URL --name NAME";
            return false;
        }
        return true;
    }
    if (db.empty()) {
        const std::string folder = PlayerFiles::dataFolder();
        if (folder.empty()) {
            error = "give --db: " + PlayerFiles::dataFolderMissing();
            return false;
        }
        // Only the folder of the default database is created; a --db given by hand is used as it
        // stands.
        if (!PlayerFiles::makeFolders(folder, error)) return false;
        db = "sqlite:" + folder + "/board.sqlite";
    }
    // Tested after the default is filled in, so work without --db is refused here too, its db then
    // starting with sqlite:.
    if (command == "work" && db.rfind("postgres", 0) != 0) {
        error = "work needs a board kept in PostgreSQL (--db postgresql://...)";
        return false;
    }
    if (verifier.data.empty()) {
        const char* dirs = std::getenv("XDG_DATA_DIRS");
        verifier.data = datapath::findDataFolder(datapath::candidateFolders(exe, dirs));
        if (verifier.data.empty()) {
            error =
                "no game data found beside the program or in the usual places (give --data DIR)";
            return false;
        }
    }
    if (!server.site.empty() && access((server.site + "/index.html").c_str(), R_OK) != 0) {
        error =
            "no web build in " + server.site + " (bash tools/web/build.sh makes build/web/site)";
        return false;
    }
    if (server.page.empty()) {
        // The first folder that exists wins, beside the program before the built-in path; with
        // neither, page stays empty and parse still succeeds.
        for (const std::string& candidate :
             {exe + "/../share/duskmarrow/board-page", std::string(DUSKMARROW_BOARD_PAGE)})
            if (folderExists(candidate)) {
                server.page = candidate;
                break;
            }
    }
    if (adminTokenFile.empty()) {
        const std::string folder = PlayerFiles::configFolder();
        // Without a configuration folder the name stays empty, and parse does not fail for it.
        if (!folder.empty()) adminTokenFile = folder + "/board-admin-token";
    }
    return true;
}
