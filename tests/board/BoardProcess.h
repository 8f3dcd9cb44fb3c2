// A duskmarrow-board program started by a test: its own XDG folders and
// database in a scratch folder, its output kept in files there, the port it
// chose read from its first line. Killed (SIGKILL) or stopped (SIGTERM) on
// request and when it goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class BoardProcess {
  public:
    // folder: the scratch folder (XDG folders under it); arguments after the program.
    BoardProcess(std::string folder, std::vector<std::string> arguments);
    ~BoardProcess();
    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;

    // Starts it; for serve, waits (with a deadline) for the line that names its
    // port. False with what it printed when it did not come up.
    bool start(std::string& error, bool waitForPort = true);
    void kill();
    // SIGTERM, then waits; the exit status (-1 when killed by a signal).
    int stop();
    // Waits for it to end by itself; the exit status (-1 when killed by a signal).
    int wait();
    bool running() const { return pid_ > 0; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string output() const;

    static std::string boardProgram();
    static std::string runnerProgram();

  private:
    std::string folder_;
    std::vector<std::string> arguments_;
    std::string log_;
    pid_t pid_ = -1;
    int port_ = 0;
};
