// A virtual X display (Xvfb) of this program's own, for the window tests and
// the bench: the server picks a free display number itself, so programs
// started side by side never share one.
#pragma once

#include <sys/types.h>

#include <string>

class VirtualDisplay {
  public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() { stop(); }

    // Starts a server with one screen of `screen` ("1600x1200x24") and waits
    // until it takes clients. The server is killed when the thread that
    // started it ends, however it ends. What the server says goes to `log` ("" for
    // nowhere). False when it did not come up; a second try may then succeed.
    bool start(const std::string& screen, const std::string& log);
    // Stops the server, if it runs.
    void stop();

    // ":N" while the server runs, "" otherwise.
    const std::string& name() const { return name_; }
    // The server's process, or 0.
    pid_t pid() const { return pid_; }

  private:
    bool alive() const;

    pid_t pid_ = 0;
    std::string name_;
};
