/*
 * Runs the board program as a child process and follows it through its log file. start() forks,
 * points the child's output at a new log, then polls that log until the port shows, the child ends
 * or the deadline passes. kill(), stop() and wait() each reap the child and set pid_ back to -1,
 * which turns a later call into a no-op.
 */
#include "BoardProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/Files.h"

BoardProcess::BoardProcess(std::string folder, std::vector<std::string> arguments)
    : folder_(std::move(folder)), arguments_(std::move(arguments)) {}

BoardProcess::~BoardProcess() {
    kill();
}

std::string BoardProcess::boardProgram() {
    return testfiles::builtProgram("duskmarrow-board");
}
std::string BoardProcess::runnerProgram() {
    return testfiles::builtProgram("duskmarrow-headless");
}

std::string BoardProcess::output() const {
    return testfiles::readFile(log_);
}

bool BoardProcess::start(std::string& error, bool waitForPort) {
    static int started = 0;
    log_ = folder_ + "/board-" + std::to_string(++started) + ".log";
    const std::string program = boardProgram();
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments_.begin(), arguments_.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change between here and execv.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string data = folder_ + "/xdg-data";
    const std::string config = folder_ + "/xdg-config";
    const std::string suppressions =
        "suppressions=" + testfiles::repositoryRoot() + "/tests/lsan.supp:print_suppressions=0";
    pid_ = fork();
    if (pid_ == 0) {
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("LSAN_OPTIONS", suppressions.c_str(), 1);
        const int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
        dup2(out, 1);
        dup2(out, 2);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and unflushed output
        // inherited from the test program.
        _exit(127);
    }
    if (!waitForPort) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = output();
        const size_t at = text.find("serving http://127.0.0.1:");
        if (at != std::string::npos) {
            // The searched text is 25 characters long, so atoi starts at the first digit of the
            // port; with no digits written yet it gives 0 and the loop reads the log again.
            port_ = std::atoi(text.c_str() + at + 25);
            if (port_ > 0) return true;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is reaped and its pid may be reused, so the destructor must not signal it.
            pid_ = -1;
            error = "the board ended: " + text;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = "the board did not come up in 60 s: " + output();
    return false;
}

void BoardProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

int BoardProcess::stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int BoardProcess::wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
