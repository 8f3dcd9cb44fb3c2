/*
 * Runs one program per call of run in a forked child and collects its output, exit code or signal.
 * prepare must succeed first: it makes the working folder that the child enters and the destructor
 * removes. run puts the input in a memory file, builds the arguments and environment, forks, and
 * reads two pipes under a deadline, while startChild wires up the descriptors and sets the limits
 * before execve. privateNetwork tries the same two unshare calls as startChild, to tell beforehand
 * whether they work.
 */
#include "board/Sandbox.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The environment variables the runner keeps: the sanitizers' options, for a
// runner built with them; nothing else of the board's environment.
const char* const kPassed[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

// The child changes folder before execve, and a relative link target is looked up from the link's
// own folder, so both paths must be absolute. One that cannot be resolved stays as given.
std::string absolute(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string out = real;
    std::free(real);
    return out;
}

void removeTree(const std::string& folder) {
    if (folder.empty()) return;
    // "data" is a symbolic link, so this drops the link and leaves the game's files alone. It goes
    // first because rmdir takes only an empty folder.
    unlink((folder + "/data").c_str());
    rmdir((folder + "/home").c_str());
    rmdir(folder.c_str());
}

// In the child, before the runner starts: nothing of the parent's may leak.
// Only system calls here: the parent's other threads may hold any lock.
[[noreturn]] void startChild(const char* runner, char* const* argv, char* const* env,
                             const char* folder, const Sandbox::Limits& limits, int input, int out,
                             int err) {
    // Dies with the verifier that started it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A process group of its own lets the parent kill the runner together with children that stay
    // in the group.
    setpgid(0, 0);
    dup2(input, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The descriptors the runner needs are already copied to 0, 1 and 2, so the originals can go
    // with the rest.
    for (int fd = 3; fd < 1024; ++fd)
        close(fd);
    // Without the right to a network namespace, one inside a user namespace of
    // its own; failing both, the probe at start-up has said so.
    if (unshare(CLONE_NEWNET) != 0) unshare(CLONE_NEWUSER | CLONE_NEWNET);
    struct rlimit r;
    // Soft and hard limits are set alike, so the runner cannot raise its soft limit again.
    r.rlim_cur = r.rlim_max = static_cast<rlim_t>(limits.cpuSeconds);
    setrlimit(RLIMIT_CPU, &r);
    if (limits.memoryMiB > 0) {
        // Shifting by 20 turns MiB into bytes: 2048 becomes 2147483648.
        r.rlim_cur = r.rlim_max = static_cast<rlim_t>(limits.memoryMiB) << 20;
        setrlimit(RLIMIT_AS, &r);
    }
    r.rlim_cur = r.rlim_max = static_cast<rlim_t>(limits.openFiles);
    setrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = r.rlim_max = 16u << 20;
    setrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = r.rlim_max = 0;
    setrlimit(RLIMIT_CORE, &r);
    // _exit skips the exit handlers and buffered output copied from the parent, which exit would
    // run and flush a second time. The parent sees exit code 127.
    if (chdir(folder) != 0) _exit(127);
    execve(runner, argv, env);
    _exit(127);
}

} // namespace

Sandbox::Sandbox(std::string runner, std::string dataFolder, Limits limits)
    : runner_(absolute(runner)), data_(absolute(dataFolder)), limits_(limits) {}

Sandbox::~Sandbox() {
    removeTree(folder_);
}

bool Sandbox::prepare(std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/duskmarrow-board-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        error = "cannot make a working folder for the runner in " + pattern + ": " +
                std::strerror(errno);
        return false;
    }
    // Set before the next steps, so that the destructor also clears a folder only partly laid out.
    folder_ = pattern;
    if (symlink(data_.c_str(), (folder_ + "/data").c_str()) != 0 ||
        mkdir((folder_ + "/home").c_str(), 0700) != 0) {
        error =
            "cannot lay out the runner's working folder " + folder_ + ": " + std::strerror(errno);
        return false;
    }
    if (access(runner_.c_str(), X_OK) != 0) {
        error = "no runner at " + runner_ + " (give --runner PATH)";
        return false;
    }
    return true;
}

// Until the fork succeeds, each early return hands back a Result with started still false, after
// closing what was opened so far.
Sandbox::Result Sandbox::run(const std::vector<std::string>& arguments,
                             const std::string& input) const {
    Result result;
    // The whole input is in place before the fork, so the parent never has to feed the child while
    // reading its output.
    const int file = static_cast<int>(syscall(SYS_memfd_create, "replay", 0));
    if (file < 0) return result;
    size_t written = 0;
    while (written < input.size()) {
        const ssize_t n = write(file, input.data() + written, input.size() - written);
        if (n <= 0) {
            close(file);
            return result;
        }
        written += static_cast<size_t>(n);
    }
    // The child's copy shares this file offset; without the rewind it would start at the end and
    // read nothing.
    lseek(file, 0, SEEK_SET);
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps these ends out of programs started by other threads, which could
    // otherwise hold a pipe open. The copies made by dup2 in the child do not have the flag.
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        close(file);
        return result;
    }
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(file);
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    // Everything the child needs is made before the fork.
    std::vector<std::string> environment = {
        "PATH=/usr/bin:/bin", "HOME=" + folder_ + "/home", "XDG_DATA_HOME=" + folder_ + "/home",
        "XDG_CONFIG_HOME=" + folder_ + "/home", "SDL_AUDIODRIVER=dummy"};
    for (const char* name : kPassed)
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    // The pointers are taken once the list of strings is complete, since a later push_back could
    // move the strings.
    std::vector<char*> env;
    for (std::string& entry : environment)
        env.push_back(entry.data());
    env.push_back(nullptr);
    std::vector<std::string> words{runner_};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& entry : words)
        argv.push_back(entry.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0)
        startChild(runner_.c_str(), argv.data(), env.data(), folder_.c_str(), limits_, file,
                   outPipe[1], errPipe[1]);
    close(file);
    // The parent must drop its write ends, or the reads below would never see the end of the
    // output.
    close(outPipe[1]);
    close(errPipe[1]);
    if (child < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }
    result.started = true;

    // Reads both outputs (each kept to 64 KiB) until the child closes them or
    // the deadline passes.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(limits_.wallSeconds);
    struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            result.timedOut = true;
            break;
        }
        const int ready = poll(fds, 2, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                // Output over the cap is still read but dropped, so a runner that prints a lot
                // does not block on a full pipe.
                if (sinks[i]->size() < (64u << 10))
                    sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll skips a negative descriptor, so the other pipe can go on alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    if (result.timedOut) {
        // The negative id reaches the whole group; the second call covers a child killed before
        // its setpgid took effect.
        kill(-child, SIGKILL);
        kill(child, SIGKILL);
    }
    for (auto& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    // A child that closed its outputs but goes on is killed at the deadline.
    int status = 0;
    for (;;) {
        // After a kill this waits until the child is gone; otherwise it only looks, every 2 ms, so
        // that the deadline still holds.
        const pid_t done = waitpid(child, &status, result.timedOut ? 0 : WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) break;
        if (done == 0 && std::chrono::steady_clock::now() >= deadline) {
            result.timedOut = true;
            kill(-child, SIGKILL);
            kill(child, SIGKILL);
        } else if (done == 0) {
            usleep(2000);
        }
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

bool Sandbox::privateNetwork(std::string& why) {
    static std::once_flag once;
    static bool can = false;
    static std::string reason;
    std::call_once(once, [] {
        // unshare changes the process that calls it, so the trial is made in a child that exits at
        // once, and the board keeps its own network.
        const pid_t child = fork();
        if (child == 0) {
            if (unshare(CLONE_NEWNET) == 0) _exit(0);
            _exit(unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0 ? 0 : 1);
        }
        int status = 0;
        if (child > 0) waitpid(child, &status, 0);
        can = child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!can) reason = "this machine refuses the runner a network namespace of its own";
    });
    why = reason;
    return can;
}
