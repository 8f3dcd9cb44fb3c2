#include "tools/display/VirtualDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

bool VirtualDisplay::start(const std::string& screen, const std::string& log) {
    stop();
    // Xvfb writes its display number to this pipe once it is ready. It writes
    // the number and the line's end in two writes, and a server whose pipe
    // closes between the two dies ("Cannot write display number"), which
    // happened on a busy machine: the number is read to the end of the line.
    // The pipe reaches no other program (close on exec).
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return false;
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        pid_ = 0;
        close(ready[0]);
        close(ready[1]);
        return false;
    }
    if (pid_ == 0) {
        // The server dies with the program that started it, also when that
        // program is killed outright (a test stopped by CTest's time limit),
        // so that no display is left behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        if (ready[1] == 3) {
            fcntl(3, F_SETFD, 0);
        } else {
            dup2(ready[1], 3);
        }
        const int quiet = open("/dev/null", O_WRONLY);
        const int said =
            log.empty() ? -1 : open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        dup2(quiet, 1);
        dup2(said >= 0 ? said : quiet, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    char c = 0;
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (c != '\n' || number.empty()) {
        stop();
        return false;
    }
    const std::string display = ":" + std::to_string(std::atoi(number.c_str()));
    // On a busy machine the server may take a moment to take clients.
    const std::string probe = "xdpyinfo -display " + display + " >/dev/null 2>&1";
    for (int i = 0; i < 100; ++i) {
        const int status = std::system(probe.c_str());
        // A server can give its number and die at once; the display that
        // answers is then another's.
        if (!alive()) break;
        if (status == 0) {
            name_ = display;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    stop();
    return false;
}

void VirtualDisplay::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Five seconds to go, then it is made to.
        for (int i = 0; i < 50 && alive(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (alive()) kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
    name_.clear();
}

bool VirtualDisplay::alive() const {
    if (pid_ <= 0) return false;
    siginfo_t info{};
    // Looks without reaping, so that stop() can still wait for it.
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}
