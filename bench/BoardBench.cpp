// The board's bench: how many checks a second the board gets through against
// the runner's --verify alone on the same files and cores, and how quickly it
// answers GET /api/board to 50 readers while checks run. Run from the
// repository root with the release build: build/duskmarrow-board-bench.
//   --checks N    files per measure (default 40; each a different file, the
//                 route's game told apart by the date it claims)
//   --readers N   readers of the board in the second measure (default 50)
//   --think MS    each reader's pause between two answers (default 20)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <httplib.h>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/ReplayFile.h"

namespace {

using Clock = std::chrono::steady_clock;

// Finds the folder of the running program, so the board and the runner beside it are found
// whatever the working directory. readlink writes no terminator, so the string takes its length
// from n; a failure gives an empty string.
std::string here() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self(path, n > 0 ? static_cast<size_t>(n) : 0);
    return self.substr(0, self.rfind('/'));
}

// Reads in binary, so the bytes arrive unchanged; a file that does not open gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// CPU seconds (user and system) of the children this bench has waited for.
double childrenCpu() {
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of a process and the children it has waited for (the board and
// its runners), from /proc.
double processCpu(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text{std::istreambuf_iterator<char>(in), {}};
    // The second field is the command's name in parentheses, which may itself hold spaces or
    // parentheses. Reading therefore starts after the last one, at field 3.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    // Fields 14 to 17 are the process's user and system ticks, then those of the children it has
    // waited for.
    for (int i = 3; i <= 17 && fields >> field; ++i)
        if (i >= 14) ticks += std::atof(field.c_str());
    // The fields count clock ticks: at 100 ticks a second, 250 ticks are 2.5 seconds.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A measure: checks a second by the wall clock, and CPU seconds a check.
struct Rate {
    double perSecond = 0;
    double cpuPerCheck = 0;
};

// Decodes the route once and encodes it again under count dates in a row: 40 files from 1700000000
// end at 1700000039. The caller's starting dates must lie further apart than count, or two
// measures would share a file. A route that does not decode ends the bench.
std::vector<std::string> variants(const std::string& route, int count, int64_t firstDate) {
    ReplayFile replay;
    std::string error;
    if (!replay.decode(route, error)) {
        std::fprintf(stderr, "board bench: %s\n", error.c_str());
        std::exit(1);
    }
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        replay.date = firstDate + i;
        out.push_back(replay.encode());
    }
    return out;
}

// --verify on every file, two at a time (the machine's two cores).
Rate bareChecks(const std::string& runner, const std::string& folder,
                const std::vector<std::string>& files) {
    // All files are written before the clock starts, and each stream closes at the end of its
    // statement, so a runner finds its file complete.
    for (size_t i = 0; i < files.size(); ++i)
        std::ofstream(folder + "/bare-" + std::to_string(i) + ".dmreplay", std::ios::binary)
            << files[i];
    // Shared by both lanes: each next++ hands an index to one lane only, and a lane ends when its
    // index reaches the number of files.
    std::atomic<size_t> next{0};
    // The reading already holds the run that recorded the route, so only the difference from here
    // on counts.
    const double cpu = childrenCpu();
    const auto start = Clock::now();
    std::vector<std::thread> lanes;
    for (int lane = 0; lane < 2; ++lane)
        lanes.emplace_back([&] {
            for (size_t i = next++; i < files.size(); i = next++) {
                const std::string path = folder + "/bare-" + std::to_string(i) + ".dmreplay";
                const char* const words[] = {runner.c_str(), "--verify", path.c_str(), nullptr};
                posix_spawn_file_actions_t actions;
                posix_spawn_file_actions_init(&actions);
                // The runner's standard output is dropped, to keep it out of the bench's figures;
                // its errors still show.
                posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
                pid_t child = -1;
                // Stays -1 when the spawn fails, so that case is reported below along with a
                // non-zero exit or a signal.
                int status = -1;
                if (posix_spawn(&child, runner.c_str(), &actions, nullptr,
                                const_cast<char* const*>(words), environ) == 0)
                    waitpid(child, &status, 0);
                posix_spawn_file_actions_destroy(&actions);
                if (status != 0) std::fprintf(stderr, "bare check failed\n");
            }
        });
    // Both lanes must end before the figures are taken: only then has every runner been waited for
    // and its CPU time counted.
    for (std::thread& lane : lanes)
        lane.join();
    const double count = static_cast<double>(files.size());
    return {count / seconds(Clock::now() - start), (childrenCpu() - cpu) / count};
}

// The running board: main stops the process and waits for it, and the port is the one the board
// reports.
struct Board {
    pid_t pid = -1;
    int port = 0;
};

// Starts the board with its standard output in a pipe and returns once its first line has told the
// port, or ends the bench if no port comes.
Board startBoard(const std::string& folder) {
    int out[2];
    if (pipe(out) != 0) std::exit(1);
    Board board;
    board.pid = fork();
    if (board.pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        // The board gets data and configuration folders inside the bench's temporary folder,
        // replacing any set in the environment.
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        const std::string program = here() + "/duskmarrow-board";
        const std::string db = "sqlite:" + folder + "/board.sqlite";
        // Port 0 lets the system pick a free one. The two verifiers match the two lanes of
        // bareChecks, so the rates compare.
        execl(program.c_str(), program.c_str(), "serve", "--listen", "127.0.0.1:0", "--db",
              db.c_str(), "--verifiers", "2", "--rate", "1000000", "--quiet", nullptr);
        // Reached only if execl fails. _exit leaves the parent's copied buffers and exit handlers
        // alone; the pipe then closes without a line.
        _exit(127);
    }
    // While the parent held this end open, read would never see the end of the pipe if the board
    // died early.
    close(out[1]);
    std::string said;
    char buffer[512];
    ssize_t n;
    while (said.find('\n') == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0)
        said.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    const size_t at = said.find("127.0.0.1:");
    board.port = at == std::string::npos ? 0 : std::atoi(said.c_str() + at + 10);
    if (board.port <= 0) {
        std::fprintf(stderr, "board bench: the board did not start: %s\n", said.c_str());
        std::exit(1);
    }
    return board;
}

// Sends the files and waits until every one is checked; checks a second.
Rate boardChecks(pid_t board, int port, const std::vector<std::string>& files) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60);
    std::vector<long long> ids;
    // The board may have used CPU time before this measure, so its reading is taken here and
    // subtracted at the end.
    const double cpu = processCpu(board);
    const auto start = Clock::now();
    for (size_t i = 0; i < files.size(); ++i) {
        const auto sent = client.Post(("/api/runs?name=bench" +
                                       std::to_string(start.time_since_epoch().count() % 100000) +
                                       "-" + std::to_string(i))
                                          .c_str(),
                                      files[i], "application/octet-stream");
        // 202 means accepted for checking, not yet checked. Any other answer ends the bench, since
        // the rate divides by the full number of files.
        if (!sent || sent->status != 202) {
            std::fprintf(stderr, "board bench: a file was refused\n");
            std::exit(1);
        }
        ids.push_back(nlohmann::json::parse(sent->body)["id"].get<long long>());
    }
    size_t done = 0;
    // Waits in the order sent: done is the first file not yet known to be finished. Later files
    // that finished sooner are passed at their first question. A failed request counts as
    // unfinished and is asked again after 5 ms.
    while (done < ids.size()) {
        const auto got = client.Get(("/api/runs/" + std::to_string(ids[done])).c_str());
        const std::string status =
            got ? nlohmann::json::parse(got->body).value("status", std::string()) : "";
        if (status == "verified" || status == "rejected")
            ++done;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double count = static_cast<double>(files.size());
    return {count / seconds(Clock::now() - start), (processCpu(board) - cpu) / count};
}

} // namespace

int main(int argc, char** argv) {
    int checks = 40;
    int readers = 50;
    int think = 20;
    // Options come in pairs; an unknown name is passed over with its value, and a last word
    // without a value is ignored. A value that is no number reads as 0 and is raised to the
    // option's minimum.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--checks") checks = std::max(2, std::atoi(argv[i + 1]));
        if (option == "--readers") readers = std::max(1, std::atoi(argv[i + 1]));
        if (option == "--think") think = std::max(0, std::atoi(argv[i + 1]));
    }
    // The runner alone gets what the board gives it: no sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // mkdtemp writes the folder's name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/board-bench-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string runner = here() + "/duskmarrow-headless";
    const std::string recorded = folder + "/route.dmreplay";
    if (std::system(("'" + runner + "' --route tests/route --record '" + recorded + "' >/dev/null")
                        .c_str()) != 0) {
        std::fprintf(stderr, "board bench: the runner did not record the route (run from the "
                             "repository root)\n");
        return 1;
    }
    const std::string route = readFile(recorded);

    // Runs before the board starts, so the two do not compete for the cores.
    const Rate bare = bareChecks(runner, folder, variants(route, checks, 1700000000));
    const Board board = startBoard(folder);
    const Rate alone = boardChecks(board.pid, board.port, variants(route, checks, 1710000000));

    // The same again while readers ask for the board, each every 20 ms.
    std::atomic<bool> reading{true};
    // Guards latencies, which each reader adds to once, at its end, so that no reader waits for
    // another while timing.
    std::mutex lock;
    std::vector<double> latencies;
    std::atomic<size_t> size{0};
    std::vector<std::thread> readerThreads;
    for (int r = 0; r < readers; ++r)
        readerThreads.emplace_back([&] {
            httplib::Client client("127.0.0.1", board.port);
            client.set_keep_alive(true);
            std::vector<double> mine;
            // Each reader's first answer also makes its connection: the burst
            // of fifty connections at once is not what is measured.
            client.Get("/api/board");
            while (reading) {
                const auto start = Clock::now();
                const auto got = client.Get("/api/board");
                const double took = seconds(Clock::now() - start) * 1000;
                // Failed requests and other statuses are left out of the latencies.
                if (got && got->status == 200) {
                    mine.push_back(took);
                    size = got->body.size();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(think));
            }
            std::lock_guard<std::mutex> hold(lock);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    const Rate read = boardChecks(board.pid, board.port, variants(route, checks, 1720000000));
    // Cleared only after the last check, so the readers cover the whole measure. After the joins,
    // latencies can be read without the lock.
    reading = false;
    for (std::thread& thread : readerThreads)
        thread.join();
    // The board must have ended before the folder with its database is removed.
    kill(board.pid, SIGTERM);
    waitpid(board.pid, nullptr, 0);
    std::system(("rm -rf '" + folder + "'").c_str());

    std::sort(latencies.begin(), latencies.end());
    // Needs the sorted list. Of 150 latencies, at(0.5) takes index 75 and at(0.99) index 148; the
    // index is held to the last one, and an empty list gives 0.
    const auto at = [&latencies](double share) {
        return latencies.empty()
                   ? 0.0
                   : latencies[std::min(
                         latencies.size() - 1,
                         static_cast<size_t>(share * static_cast<double>(latencies.size())))];
    };
    std::printf("files per measure: %d (the route's whole game, 12678 frames)\n", checks);
    // Two cores give two CPU seconds a second, so a check of 0.5 CPU seconds would allow 4 checks
    // a second.
    std::printf("--verify alone, two at a time:  %.2f checks/s, %.0f ms CPU a check "
                "(%.1f checks/s on two idle cores)\n",
                bare.perSecond, bare.cpuPerCheck * 1000, 2 / bare.cpuPerCheck);
    // The board's own cost is its CPU time a check over the bare runner's: 0.55 against 0.50
    // seconds prints +10.0 %.
    std::printf("the board, two verifiers:       %.2f checks/s, %.0f ms CPU a check "
                "(%.1f checks/s on two idle cores; its own cost %+.1f %%)\n",
                alone.perSecond, alone.cpuPerCheck * 1000, 2 / alone.cpuPerCheck,
                (alone.cpuPerCheck / bare.cpuPerCheck - 1) * 100);
    std::printf("the board with %d readers:      %.2f checks/s\n", readers, read.perSecond);
    std::printf("GET /api/board, %d readers each every %d ms: %zu answers of %zu bytes, p50 %.2f "
                "ms, p99 %.2f ms, max %.2f ms\n",
                readers, think, latencies.size(), size.load(), at(0.5), at(0.99),
                latencies.empty() ? 0.0 : latencies.back());
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("the machine's load average at the end: %.1f\n", load[0]);
    return 0;
}
