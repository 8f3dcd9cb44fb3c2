// Names a verifier thread as "host/pid/n", so that a lease left by a process
// of this machine that is gone can be taken back at once.
#pragma once

#include <string>

namespace WorkerId {

std::string make(int thread);
// True when the worker ran on this machine and its process is gone.
bool gone(const std::string& worker);

} // namespace WorkerId
