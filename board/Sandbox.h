// Runs the game's headless runner on a stranger's replay in a child process
// that cannot hurt the machine: the file handed over on standard input (a
// private in-memory file), limits on CPU time, memory and open files, a
// wall-clock deadline after which the child is killed, no network where the
// machine allows a private one, a private working folder whose "data" is the
// game's data, and an environment of its own.
#pragma once

#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define DUSKMARROW_BOARD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DUSKMARROW_BOARD_SANITIZED 1
#endif
#endif

class Sandbox {
  public:
#ifdef DUSKMARROW_BOARD_SANITIZED
    static constexpr bool kSanitized = true;
#else
    static constexpr bool kSanitized = false;
#endif
    struct Limits {
        int cpuSeconds = 60;
        int wallSeconds = 60;
        // The address space, 0 for none. A runner built with AddressSanitizer
        // reserves terabytes for its shadow, so in the sanitizers' build (where
        // the runner beside the board is built alike) there is none by default.
        long memoryMiB = kSanitized ? 0 : 2048;
        int openFiles = 32;
    };
    struct Result {
        bool started = false;
        bool timedOut = false;
        int exitCode = -1; // -1 when killed by a signal
        int signal = 0;
        std::string out;
        std::string err;
    };

    // dataFolder: the game's data folder both the board and the runner read.
    Sandbox(std::string runner, std::string dataFolder, Limits limits);
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // False with the reason when the working folder cannot be made.
    bool prepare(std::string& error);
    // Runs the runner with these arguments, the bytes on its standard input.
    Result run(const std::vector<std::string>& arguments, const std::string& input) const;
    // The working folder the runner starts in (holds "data").
    const std::string& folder() const {
        return folder_;
    }

    // Whether a child may have a network of its own here; probed once.
    static bool privateNetwork(std::string& why);

  private:
    std::string runner_;
    std::string data_;
    Limits limits_;
    std::string folder_;
};
