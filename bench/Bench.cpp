// The performance bench: start-up, frame cost, memory and sound, each figure
// beside its floor, in one run. From the repository root:
//
//   build/duskmarrow-bench [--frames N] [--runs N] [--only startup,memory,frames,sound]
//
// It starts its own virtual display (Xvfb) for the window figures and runs
// every measurement in a fresh process: the game itself (build/duskmarrow,
// with a small preloaded library that notes its first presented frame), the
// bare floor program (build/duskmarrow-bench-floor), and this program in one
// of its measuring modes (Measure.h) or its twin on the headless back end,
// which the driver calls as
//
//   duskmarrow-bench frames window <scene> <frames>
//   duskmarrow-bench-headless frames headless <scene> <frames>
//   duskmarrow-bench memory <scene> <frames>
//   duskmarrow-bench sound <seconds>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Main.h"
#include "bench/Measure.h"
#include "stages/Stage.h"
#include "tools/display/VirtualDisplay.h"

namespace {

using Figures = std::map<std::string, double>;
using Words = std::map<std::string, std::string>;

// The name is a bare pointer that the tables keep after the list is gone, so stageName must return
// text that outlives it.
struct Segment {
    const char* name;
    int scene;
};

// The twelve segments, each by the scene of its first entry.
std::vector<Segment> segments() {
    std::vector<Segment> all;
    for (int id = 0; id < kStageCount; ++id) {
        const StageId stage = static_cast<StageId>(id);
        all.push_back({stageName(stage), stageRules(stage).restartScene});
    }
    return all;
}

// 16.667 ms; the frame goal of 5 % of it comes to 0.833 ms.
constexpr double kFrameMs = 1000.0 / 60.0;

// Joins seconds and nanoseconds into one count. Start-up time is a child's present_ns minus a
// value from here, so the two must be readings of the same clock.
int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Follows the link to the running executable, so the sibling programs are found from any working
// directory. readlink writes no terminator, hence the byte kept free for it; on failure the
// current directory is used.
std::string folderOfThisProgram() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    path[length] = '\0';
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('/'));
}

// "key value" lines; lines whose value is not a number are left out.
Figures parseFigures(const std::string& text) {
    Figures figures;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        char* end = nullptr;
        const std::string value = line.substr(space + 1);
        const double number = std::strtod(value.c_str(), &end);
        // strtod leaves end at the start when it finds no number, so "peak_kb 2048" is stored and
        // "renderer software" is not. A repeated key keeps its last value.
        if (end != value.c_str()) figures[line.substr(0, space)] = number;
    }
    return figures;
}

// Keeps the values as text, for those that parseFigures drops. Only the first space splits a line,
// so a value may contain spaces itself.
Words parseWords(const std::string& text) {
    Words words;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' ');
        if (space != std::string::npos) words[line.substr(0, space)] = line.substr(space + 1);
    }
    return words;
}

// A file that cannot be opened reads as empty text, which the parsers turn into an empty map.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Environment changes for a child: "NAME=value" sets, "NAME" removes.
using EnvChanges = std::vector<std::string>;

// What is left of a finished child. ok is true only for a normal exit with status 0, so a crash, a
// timeout and a program that could not be started all count as failures.
struct Run {
    bool ok = false;
    int64_t startedAt = 0; // CLOCK_MONOTONIC just before the process began
    std::string output;    // its standard output
    std::string errors;    // the end of its standard error
};

// Runs a program to its end (or kills it after `timeoutSeconds`).
Run runProcess(const std::vector<std::string>& args, const EnvChanges& env,
               int timeoutSeconds = 300) {
    Run run;
    // Output goes to files rather than pipes, so a child that prints a lot cannot block on a full
    // pipe while the parent only waits for its end.
    char outName[] = "/tmp/duskmarrow-bench-out-XXXXXX";
    char errName[] = "/tmp/duskmarrow-bench-err-XXXXXX";
    const int out = mkstemp(outName);
    const int err = mkstemp(errName);
    // Taken before fork, so start-up times include creating the process and loading the program.
    run.startedAt = monotonicNanoseconds();
    const pid_t pid = fork();
    if (pid == 0) {
        // From here to _exit only the child runs. The redirected descriptors and the changed
        // environment carry over through execv, while the parent keeps its own.
        dup2(out, 1);
        dup2(err, 2);
        for (const std::string& change : env) {
            const size_t equals = change.find('=');
            if (equals == std::string::npos) {
                unsetenv(change.c_str());
            } else {
                setenv(change.substr(0, equals).c_str(), change.substr(equals + 1).c_str(), 1);
            }
        }
        // execv needs a null-terminated array of mutable pointers. They point into args, which
        // stays alive until the new program takes over. There is no search of PATH, so the first
        // argument must be a path.
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output that
        // fork copied from the parent, and 127 makes ok false.
        _exit(127);
    }
    int status = 0;
    const int64_t giveUp =
        monotonicNanoseconds() + static_cast<int64_t>(timeoutSeconds) * 1000000000;
    // WNOHANG makes this a poll, about once a millisecond, so the time limit can be checked
    // between looks. The pause does not blur start-up times, whose end the child reports itself.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (monotonicNanoseconds() > giveUp) {
            // After the kill a blocking wait collects the child, so no zombie remains. The -1 then
            // marks the timeout for the test of ok.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(out);
    close(err);
    run.output = readFile(outName);
    run.errors = readFile(errName);
    // The end of the text is kept, since the message of the failure that stopped a program usually
    // comes last.
    if (run.errors.size() > 600) run.errors = "..." + run.errors.substr(run.errors.size() - 600);
    unlink(outName);
    unlink(errName);
    run.ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Works on its own copy, which it hands over to summarise, so the caller's list stays untouched.
double median(std::vector<double> values) {
    return bench::summarise(std::move(values)).median;
}

// Largest minus smallest: 40, 42 and 47 give 7. An empty list is answered first, because
// minmax_element would return end iterators that must not be read.
double spread(const std::vector<double>& values) {
    if (values.empty()) return 0;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return *high - *low;
}

const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

struct Options {
    int frames = 3000;
    int runs = 5;
    std::string only = "startup,memory,frames,sound";
    // A substring search, so "memory,frames" selects two groups whatever separates them, and a
    // word that matches no group selects nothing.
    bool wants(const char* group) const { return only.find(group) != std::string::npos; }
};

// Runs the chosen groups one after another. Each starts fresh children through runProcess, parses
// the text they leave and prints their figures beside a floor and a goal. The display is a member,
// so it lasts as long as the children that draw on it.
class Driver {
  public:
    explicit Driver(const Options& options) : options_(options), folder_(folderOfThisProgram()) {}

    int run() {
        printMachine();
        // The virtual display the window figures are taken on; ends with the bench.
        display_.start("1280x1024x24", "");
        // Without a display the start-up group still runs on SDL's dummy video driver and the
        // frame group on the headless program; the memory group prints a note and returns.
        if (display_.name().empty()) {
            std::printf("No virtual display could be started (is Xvfb installed?): the window "
                        "figures are left out.\n");
        } else {
            std::printf("Virtual display %s (Xvfb, 1280x1024x24).\n", display_.name().c_str());
        }
        if (options_.wants("startup")) startUp();
        if (options_.wants("memory")) memory();
        if (options_.wants("frames")) frames();
        if (options_.wants("sound")) sound();
        printLoad("Load at the end");
        // Missed goals and failed children appear in the printed tables only; the exit status
        // stays 0.
        return 0;
    }

  private:
    // DISPLAY points the children at the bench's own display. The two bare names remove an
    // inherited Wayland session or driver choice that could put their windows elsewhere. The dummy
    // audio driver needs no sound hardware.
    EnvChanges windowEnv() const {
        return {"DISPLAY=" + display_.name(), "SDL_VIDEODRIVER", "WAYLAND_DISPLAY",
                "SDL_AUDIODRIVER=dummy"};
    }
    // SDL's dummy video driver needs no X server, so this setting works on a machine without any
    // display.
    EnvChanges dummyVideoEnv() const {
        return {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    }

    void printMachine() {
        std::string model = "unknown";
        std::ifstream cpu("/proc/cpuinfo");
        for (std::string line; std::getline(cpu, line);) {
            // Each logical CPU repeats this line, so the first is enough. The + 2 steps over the
            // colon and the blank behind it. Where no such line exists the model stays "unknown".
            if (line.rfind("model name", 0) == 0) {
                model = line.substr(line.find(':') + 2);
                break;
            }
        }
        utsname name{};
        uname(&name);
        const time_t now = time(nullptr);
        char date[64];
        strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", gmtime(&now));
        std::printf("Duskmarrow bench, %s\nMachine: %s, %ld logical CPUs, %s %s\n", date,
                    model.c_str(), sysconf(_SC_NPROCESSORS_ONLN), name.sysname, name.release);
        printLoad("Load at the start");
        std::printf("Frames per segment: %d; start-up runs: %d\n\n", options_.frames,
                    options_.runs);
    }

    void printLoad(const char* what) {
        // /proc/loadavg ends with its own line break, so the format has none.
        std::printf("%s (1, 5, 15 min): %s", what, readFile("/proc/loadavg").c_str());
    }

    // One run of a program to its n-th presented frame, with the preloaded
    // library; empty figures when it did not get there.
    Figures presentRun(const std::string& program, const EnvChanges& base, int presents,
                       const std::vector<std::string>& args = {}) {
        char report[] = "/tmp/duskmarrow-bench-present-XXXXXX";
        // mkstemp creates the file and so reserves the name. Its descriptor is closed at once,
        // because only the path is passed on.
        close(mkstemp(report));
        EnvChanges env = base;
        // LD_PRELOAD puts the library ahead of the child's other libraries, so its functions are
        // found first and the measured program needs no change. The report's path and the frame to
        // wait for travel in the environment too.
        env.push_back("LD_PRELOAD=" + folder_ + "/libduskmarrow-bench-present.so");
        env.push_back(std::string("DUSKMARROW_BENCH_REPORT=") + report);
        env.push_back("DUSKMARROW_BENCH_PRESENTS=" + std::to_string(presents));
        std::vector<std::string> command{program};
        command.insert(command.end(), args.begin(), args.end());
        const Run run = runProcess(command, env, 60);
        Figures figures = parseFigures(readFile(report));
        unlink(report);
        // Both tests are needed: a program can exit normally before it reaches the wanted frame.
        // The empty map lets callers leave the run out instead of counting a zero.
        if (!run.ok || figures.count("present_ns") == 0) {
            std::printf("  (%s did not present frame %d: %s)\n", program.c_str(), presents,
                        run.errors.c_str());
            return {};
        }
        // Nanoseconds to milliseconds: a start at 5,000,000,000 and a present at 5,045,000,000
        // give 45 ms.
        figures["startup_ms"] = (figures["present_ns"] - static_cast<double>(run.startedAt)) / 1e6;
        figures["startup_cpu_ms"] = figures["cpu_ns"] / 1e6;
        return figures;
    }

    void startUp() {
        std::printf("== 1. Start-up: process start to the first presented title frame ==\n");
        std::printf("%-14s %-6s %12s %10s %12s %10s\n", "display", "", "wall median", "spread",
                    "CPU median", "spread");
        struct Display {
            const char* name;
            EnvChanges env;
        };
        std::vector<Display> displays;
        if (!display_.name().empty()) displays.push_back({"Xvfb", windowEnv()});
        displays.push_back({"dummy video", dummyVideoEnv()});
        for (const Display& display : displays) {
            // In the arrays here index 0 is the game and index 1 the floor.
            std::vector<double> wall[2], cpu[2];
            for (int i = 0; i < options_.runs; ++i) {
                // Game and floor in turn, so that both meet the same load.
                const std::string programs[2] = {folder_ + "/duskmarrow",
                                                 folder_ + "/duskmarrow-bench-floor"};
                for (int p = 0; p < 2; ++p) {
                    Figures f = presentRun(programs[p], display.env, 1);
                    // A failed run adds nothing, so a median may rest on fewer runs than were
                    // asked for.
                    if (f.empty()) continue;
                    wall[p].push_back(f["startup_ms"]);
                    cpu[p].push_back(f["startup_cpu_ms"]);
                }
            }
            const char* names[2] = {"game", "floor"};
            for (int p = 0; p < 2; ++p) {
                std::printf("%-14s %-6s %9.1f ms %7.1f ms %9.1f ms %7.1f ms\n", display.name,
                            names[p], median(wall[p]), spread(wall[p]), median(cpu[p]),
                            spread(cpu[p]));
            }
            // The medians are divided, not the single runs: 60 ms for the game over 50 ms for the
            // floor gives 1.20 x, which meets the goal of 1.3.
            const double wallRatio = median(wall[0]) / median(wall[1]);
            const double cpuRatio = median(cpu[0]) / median(cpu[1]);
            std::printf("%-14s ratio  %9.2f x %10s %9.2f x   goal <= 1.3 x: wall %s, CPU %s\n\n",
                        display.name, wallRatio, "", cpuRatio, verdict(wallRatio <= 1.3),
                        verdict(cpuRatio <= 1.3));
        }
    }

    // Peak resident memory, and the memory that is the process's own at the
    // end (anonymous and shared-memory pages, not the pages of library files,
    // which every program using the libraries shares).
    struct Memory {
        // Both are in KiB; the tables divide by 1024 to show MiB.
        double peakKb = 0, ownKb = 0;
    };
    // The map is not const because operator[] inserts a missing key, which then counts as 0.
    static Memory memoryOf(Figures& f) { return {f["peak_kb"], f["anon_kb"] + f["shmem_kb"]}; }
    // Peak and own memory are ranked separately, so the pair returned may stem from two different
    // runs.
    static Memory medianOf(const std::vector<Memory>& runs) {
        std::vector<double> peak, own;
        for (const Memory& m : runs) {
            peak.push_back(m.peakKb);
            own.push_back(m.ownKb);
        }
        return {median(peak), median(own)};
    }

    // Takes three runs each of the bare window and the title, then one of every segment, and keeps
    // the segment with the highest peak. What the game adds is found by subtracting the floor's
    // medians.
    void memory() {
        std::printf("== 3. Memory: peak resident, in a window on Xvfb with a sound device ==\n");
        if (display_.name().empty()) {
            std::printf("  (no virtual display)\n\n");
            return;
        }
        // The bare window once it has shown frames (its third present is where
        // it is read: two frames shown, as the game has shown its frames).
        std::vector<Memory> floorRuns, titleRuns;
        for (int i = 0; i < 3; ++i) {
            Figures f =
                presentRun(folder_ + "/duskmarrow-bench-floor", windowEnv(), 3, {"window", "3"});
            if (!f.empty()) floorRuns.push_back(memoryOf(f));
            // Two seconds into the title: its tune is playing.
            Figures g = presentRun(folder_ + "/duskmarrow", windowEnv(), 120);
            if (!g.empty()) titleRuns.push_back(memoryOf(g));
        }
        const Memory floor = medianOf(floorRuns);
        const Memory title = medianOf(titleRuns);
        Memory largest;
        const char* largestName = "";
        for (const Segment& segment : segments()) {
            // 600 frames at 60 a second are the 10 s named in the table.
            const Run run = runProcess(
                {folder_ + "/duskmarrow-bench", "memory", std::to_string(segment.scene), "600"},
                windowEnv());
            Figures f = parseFigures(run.output);
            if (!run.ok || f.count("peak_kb") == 0) {
                std::printf("  (segment %s failed: %s)\n", segment.name, run.errors.c_str());
                continue;
            }
            // Chosen by peak alone, so the own memory shown in that row belongs to the same
            // segment and need not be the highest of all segments.
            if (f["peak_kb"] > largest.peakKb) {
                largest = memoryOf(f);
                largestName = segment.name;
            }
        }
        std::printf("%-26s %12s %11s | %16s %11s\n", "", "peak", "own share", "anonymous",
                    "own share");
        // The floor is subtracted in both halves of the row: a peak of 90 MiB over a floor of 80
        // MiB shows an own share of 10 MiB.
        const auto row = [&](const std::string& name, const Memory& m) {
            std::printf("%-26s %8.1f MiB %7.1f MiB | %12.1f MiB %7.1f MiB\n", name.c_str(),
                        m.peakKb / 1024, (m.peakKb - floor.peakKb) / 1024, m.ownKb / 1024,
                        (m.ownKb - floor.ownKb) / 1024);
        };
        std::printf("%-26s %8.1f MiB %11s | %12.1f MiB\n", "bare window (floor)",
                    floor.peakKb / 1024, "", floor.ownKb / 1024);
        row("title (2 s in)", title);
        row(std::string("largest segment (") + largestName + ", 10 s)", largest);
        // The larger of title and segment decides. With 95 MiB against a floor of 80 MiB the share
        // is 15360 KiB, under the limit of 16384.
        const double share = std::max(title.peakKb, largest.peakKb) - floor.peakKb;
        const double anonymous = std::max(title.ownKb, largest.ownKb) - floor.ownKb;
        std::printf(
            "goal: own share of the peak under 16 MiB: %s (of the anonymous memory: %s)\n\n",
            verdict(share < 16 * 1024), verdict(anonymous < 16 * 1024));
    }

    // Runs every segment in the program of each back end and prints a row for it. The segment with
    // the highest p99 then stands for the whole back end in the verdict.
    void frames() {
        std::printf("== 2. Frame cost: CPU time of the process per frame, unpaced, scripted run "
                    "(ms) ==\n");
        std::printf("   goal: worst p99 under %.3f ms (5 %% of a frame) and within 2 x its floor\n",
                    kFrameMs * 0.05);
        // Each back end is linked into a program of its own.
        struct Mode {
            const char* name;
            const char* program;
            const char* arg;
            EnvChanges env;
        };
        std::vector<Mode> modes = {
            {"headless", "/duskmarrow-bench-headless", "headless", {"DISPLAY", "WAYLAND_DISPLAY"}}};
        if (!display_.name().empty()) {
            modes.push_back({"window on Xvfb", "/duskmarrow-bench", "window", windowEnv()});
        }
        for (const Mode& mode : modes) {
            std::printf("-- %s --\n", mode.name);
            std::printf("%-4s %8s %8s %8s | %8s %8s %8s | %7s %6s %9s\n", "seg", "median", "p99",
                        "worst", "floor med", "p99", "worst", "p99 x", "ops", "set-up");
            double worstP99 = 0;
            double worstRatio = 0;
            std::string renderer;
            const char* worstSegment = "";
            for (const Segment& segment : segments()) {
                // A process for each segment keeps memory and caches of one from helping or
                // burdening the next. The limit is 900 seconds here instead of the default 300.
                const Run run =
                    runProcess({folder_ + mode.program, "frames", mode.arg,
                                std::to_string(segment.scene), std::to_string(options_.frames)},
                               mode.env, 900);
                Figures f = parseFigures(run.output);
                if (!run.ok || f.count("game_p99_ms") == 0) {
                    std::printf("%-4s failed: %s\n", segment.name, run.errors.c_str());
                    continue;
                }
                // Like is compared with like: a game p99 of 0.6 ms over a floor p99 of 0.4 ms
                // gives 1.50x.
                const double ratio = f["game_p99_ms"] / f["floor_p99_ms"];
                // The name is text and so has to come from parseWords. The last segment that
                // succeeds supplies the one printed under the table.
                renderer = parseWords(run.output)["renderer"];
                std::printf("%-4s %8.3f %8.3f %8.3f | %8.3f %8.3f %8.3f | %6.2fx %6.0f %6.1f ms\n",
                            segment.name, f["game_median_ms"], f["game_p99_ms"], f["game_worst_ms"],
                            f["floor_median_ms"], f["floor_p99_ms"], f["floor_worst_ms"], ratio,
                            f["operations_per_frame"], f["setup_worst_ms"]);
                // The ratio is stored together with the p99 it belongs to, so worstRatio is that
                // segment's ratio and not the highest in the table.
                if (f["game_p99_ms"] > worstP99) {
                    worstP99 = f["game_p99_ms"];
                    worstRatio = ratio;
                    worstSegment = segment.name;
                }
            }
            std::printf("renderer: %s\n", renderer.c_str());
            // A worst p99 of 0.5 ms is 100 x 0.5 / 16.667 = 3.0 % of a frame, within the 5 %
            // allowed; the verdict also needs a ratio of at most 2.
            std::printf("worst p99: %s, %.3f ms = %.1f %% of a frame, %.2f x its floor: %s\n\n",
                        worstSegment, worstP99, 100.0 * worstP99 / kFrameMs, worstRatio,
                        verdict(worstP99 < kFrameMs * 0.05 && worstRatio <= 2.0));
        }
    }

    // A single child measures both the delay of a sound and the mixer's cost under three loads.
    // This method only combines its figures and holds them against the goals.
    void sound() {
        std::printf("== 4. Sound: the mixer on SDL's dummy device ==\n");
        const Run run =
            runProcess({folder_ + "/duskmarrow-bench", "sound", "5"}, {"SDL_AUDIODRIVER=dummy"});
        Figures f = parseFigures(run.output);
        // A missing "device" line reads as 0, so a child that reported nothing ends here just like
        // one without a device.
        if (!run.ok || f["device"] != 1) {
            std::printf("  (no sound device: %s)\n\n", run.errors.c_str());
            return;
        }
        // At 44100 frames a second a buffer of 512 frames lasts 11.6 ms. This length serves as the
        // floor for the latencies below.
        const double bufferMs = 1000.0 * f["buffer_frames"] / 44100.0;
        std::printf("device buffer: %.0f frames = %.1f ms\n", f["buffer_frames"], bufferMs);
        std::printf("latency, playSound to its first frame handed to the device (%0.f plays):\n"
                    "  median %.2f ms, p99 %.2f ms, worst %.2f ms; floor (one device buffer) "
                    "%.2f ms; worst / floor %.2f x; goal <= 25 ms: %s\n",
                    f["latency_plays"], f["latency_median_ms"], f["latency_p99_ms"],
                    f["latency_worst_ms"], bufferMs, f["latency_worst_ms"] / bufferMs,
                    verdict(f["latency_worst_ms"] <= 25.0));
        // The cost of a load is mixing plus decoding: 0.3 % and 0.4 % make 0.7 %. Only the game's
        // own load is held to the goal of 1 %; the other two frame it from below and above.
        const double idle = f["idle_mixing_core_percent"] + f["idle_decoding_core_percent"];
        const double game = f["game_mixing_core_percent"] + f["game_decoding_core_percent"];
        const double stress = f["stress_mixing_core_percent"] + f["stress_decoding_core_percent"];
        std::printf("mixer CPU per second of sound (mixing in the device callback + decoding "
                    "tunes), %% of a core:\n");
        std::printf("  nothing playing (floor)                      %7.3f %%\n", idle);
        // An idle cost of 0 would mean dividing by zero, so the factor is then printed as 0.0.
        std::printf("  the most the game plays at once (%2.0f voices:  %7.3f %% (mixing %.3f, "
                    "decoding %.3f); %.1f x the floor; goal under 1 %%: %s\n"
                    "    every voice of every effect and one tune)\n",
                    f["game_voices"], game, f["game_mixing_core_percent"],
                    f["game_decoding_core_percent"], idle > 0 ? game / idle : 0.0,
                    verdict(game < 1.0));
        std::printf("  beyond the game (%2.0f voices, all four tunes  %7.3f %% (mixing %.3f, "
                    "decoding %.3f)\n    streaming three voices each)\n",
                    f["stress_voices"], stress, f["stress_mixing_core_percent"],
                    f["stress_decoding_core_percent"]);
        std::printf("  whole process meanwhile (SDL's device thread included): %.3f %% idle, "
                    "%.3f %% at the game's most, %.3f %% beyond\n\n",
                    f["idle_process_core_percent"], f["game_process_core_percent"],
                    f["stress_process_core_percent"]);
    }

    Options options_;
    std::string folder_;
    VirtualDisplay display_;
};

// Returns 2, so that a wrong command line can be told from a finished bench, which returns 0.
int usage() {
    std::fprintf(stderr, "usage: duskmarrow-bench [--frames N] [--runs N] "
                         "[--only startup,memory,frames,sound]\n");
    return 2;
}

} // namespace

// Plays two parts. A mode word with the exact number of arguments measures in this very process
// and returns; that is how Driver calls it for its children. Any other command line is read as
// options for the driver.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "frames" && argc == 5 && std::strcmp(argv[2], "window") == 0) {
        return bench::measureFrames(std::atoi(argv[3]), std::atoi(argv[4]));
    }
    if (mode == "memory" && argc == 4)
        return bench::measureMemory(std::atoi(argv[2]), std::atoi(argv[3]));
    if (mode == "sound" && argc == 3) return bench::measureSound(std::atoi(argv[2]));

    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so a word in last place cannot be valid. The ++i in the
        // branches then steps over the value.
        if (i + 1 >= argc) return usage();
        if (arg == "--frames") {
            options.frames = std::atoi(argv[++i]);
        } else if (arg == "--runs") {
            options.runs = std::atoi(argv[++i]);
        } else if (arg == "--only") {
            options.only = argv[++i];
        } else {
            return usage();
        }
    }
    // atoi gives 0 for text that is no number, so this also turns away "--runs many".
    if (options.frames <= 0 || options.runs <= 0) return usage();
    // Shows each row as soon as it is complete, even when the output goes to a file or a pipe. It
    // has to come before the first print to stdout.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    return Driver(options).run();
}
