// duskmarrow-board: a leaderboard that re-plays every replay sent to it in the
// game's own headless runner before it ranks it.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

#include "board/BoardOptions.h"
#include "board/BoardServer.h"
#include "board/RunSender.h"
#include "board/Sandbox.h"
#include "board/Secrets.h"
#include "board/Store.h"
#include "board/Verifier.h"
#include "board/VerifierPool.h"
#include "platform/PlayerFiles.h"

namespace {

int failWith(const std::string& reason) {
    std::fprintf(stderr, "duskmarrow-board: %s\n", reason.c_str());
    return 1;
}

// SIGINT and SIGTERM are taken by one thread that ends the program in order;
// every other thread starts with them blocked.
sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// sigwait needs these signals blocked in the calling thread; main() blocks them before any thread
// starts, and new threads inherit the mask.
void waitForStop() {
    const sigset_t set = stopSignals();
    int signal = 0;
    sigwait(&set, &signal);
}

// The admin token: read from its file, or made and kept there when missing.
bool adminToken(const std::string& file, std::string& token, std::string& error) {
    if (file.empty()) return true;
    std::string text;
    if (PlayerFiles::readWhole(file, text)) {
        // Only the first line counts, so the newline written below, or one left by an editor, is
        // not part of the token.
        token = text.substr(0, text.find_first_of("\r\n"));
        if (token.size() < 16) {
            error = "the admin token in " + file + " is shorter than 16 characters";
            return false;
        }
        return true;
    }
    token = Secrets::randomHex(24);
    // With this mask a new file gets no rights for group or others (0666 becomes 0600). The mask
    // belongs to the whole process, so it is put back at once; the pool's threads have not started
    // yet.
    const mode_t old = umask(077);
    const bool written = PlayerFiles::writeWhole(file, token + "\n", error);
    umask(old);
    if (!written) return false;
    std::fprintf(stderr, "duskmarrow-board: made the admin token in %s\n", file.c_str());
    return true;
}

// Serves the reverify command, the server and a process that only verifies. The pool and the
// server hold references to the store and the verifier, so those are declared first and destroyed
// last.
int runVerifiers(BoardOptions& options, bool serve) {
    std::string error;
    std::unique_ptr<Store> store = Store::open(options.db, error);
    if (!store) return failWith(error);
    Verifier verifier(options.verifier);
    if (!verifier.start(error)) return failWith(error);
    std::string why;
    // Not a reason to stop: the lack of a private network is noted and the work goes on.
    if (!Sandbox::privateNetwork(why))
        std::fprintf(stderr, "duskmarrow-board: note: %s; the runner keeps the machine's network\n",
                     why.c_str());

    if (options.command == "reverify") {
        const int64_t queued = store->requeueAll();
        std::vector<std::thread> threads;
        // This pool is never started: the threads below call drain() on it and end when nothing is
        // left to claim.
        VerifierPool pool(*store, verifier, options.pool);
        // At least one thread, so that a setting of 0 still works through the queue.
        for (int i = 0; i < std::max(1, options.pool.threads); ++i)
            threads.emplace_back([&pool] { pool.drain(); });
        for (std::thread& thread : threads)
            thread.join();
        // Ordered queued, verifying, verified, rejected, hence the indexes 2 and 3. The figures
        // cover the whole store.
        const std::vector<int64_t> counts = store->counts();
        std::printf("checked %lld kept runs again: %lld verified, %lld rejected\n",
                    static_cast<long long>(queued), static_cast<long long>(counts[2]),
                    static_cast<long long>(counts[3]));
        return 0;
    }

    VerifierPool pool(*store, verifier, options.pool);
    std::unique_ptr<BoardServer> server;
    if (serve) {
        // The token, the page and the port are settled before the pool starts, so a failure here
        // returns with no run claimed and no thread to join.
        if (!adminToken(options.adminTokenFile, options.server.adminToken, error))
            return failWith(error);
        if (options.server.page.empty())
            return failWith("the board's page is missing (give --page DIR)");
        server.reset(new BoardServer(*store, verifier, options.server));
        if (!server->bind(error)) return failWith(error);
    }
    pool.start();
    // Turns a signal into an orderly end: server->stop() lets run() below return. The server is
    // captured by reference, so this thread has to be joined before the server is destroyed.
    std::thread stopper([&server] {
        waitForStop();
        if (server) server->stop();
    });
    if (server) {
        std::printf("duskmarrow-board: serving http://%s:%d/ with %d verifiers, runs in %s\n",
                    options.server.host.c_str(), server->port(), options.pool.threads,
                    options.db.c_str());
        // Output to a pipe or a file is buffered, and the program now runs on for long; without
        // the flush the line would not show until much later.
        std::fflush(stdout);
        server->run();
    } else {
        std::printf("duskmarrow-board: %d verifiers working for %s\n", options.pool.threads,
                    options.db.c_str());
        std::fflush(stdout);
    }
    // Without a server this join is what keeps the process alive until a signal comes. The pool
    // stops only afterwards, so checks go on while the server shuts down.
    stopper.join();
    pool.stop();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    if (!words.empty() && (words[0] == "--help" || words[0] == "-h")) {
        std::fputs(BoardOptions::usage(), stdout);
        return 0;
    }
    BoardOptions options;
    std::string error;
    if (!options.parse(words, error)) return failWith(error);
    // Sending needs no store, verifier or threads, so it is done before the signals are blocked
    // and an interrupt still ends it in the usual way.
    if (options.command == "send") {
        std::ifstream in(options.file, std::ios::binary);
        if (!in) return failWith("cannot read " + options.file);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        RunSender sender(options.to);
        std::string answer;
        const bool sent = sender.send(bytes, options.name, options.key, answer, error);
        if (!sent) return failWith(error);
        std::printf("%s\n", answer.c_str());
        return 0;
    }
    // Blocked before any thread starts, so that only the stopper takes them.
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // Writing to a connection or pipe whose other end has closed then fails with an error instead
    // of ending the process.
    signal(SIGPIPE, SIG_IGN);
    return runVerifiers(options, options.command == "serve");
}
