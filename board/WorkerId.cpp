/*
 * Builds the worker names and reads them back, to tell whether the process that holds a lease
 * still exists.
 */
#include "board/WorkerId.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

std::string hostName() {
    char name[256] = {};
    // The last byte stays zero, so a name cut short still ends.
    gethostname(name, sizeof name - 1);
    return name;
}

} // namespace

namespace WorkerId {

std::string make(int thread) {
    return hostName() + "/" + std::to_string(getpid()) + "/" + std::to_string(thread);
}

bool gone(const std::string& worker) {
    const size_t first = worker.find('/');
    const size_t second = worker.find('/', first + 1);
    if (first == std::string::npos || second == std::string::npos) return false;
    if (worker.substr(0, first) != hostName()) return false;
    const long pid = std::strtol(worker.c_str() + first + 1, nullptr, 10);
    if (pid <= 0) return false;
    // Signal 0 delivers nothing and only tests for the process. ESRCH means there is none; EPERM
    // would mean it lives under another user.
    return pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace WorkerId
