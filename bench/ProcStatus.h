// Figures of the running process read from /proc/self/status, for the bench
// and for the library it preloads into the game.
#pragma once

#include <cstdint>

namespace bench {

// A line of /proc/self/status (VmHWM, VmRSS) in kB; -1 when it cannot be read.
int64_t statusKilobytes(const char* key);

// Copies /proc/self/smaps (where each part of the memory lies) to the file;
// nothing when the path is null.
void copySmaps(const char* path);

} // namespace bench
