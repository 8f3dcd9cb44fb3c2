/*
 * Reads the kernel's files under /proc/self with plain stdio, so the figures are those of
 * whichever process makes the call.
 */
#include "bench/ProcStatus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

int64_t statusKilobytes(const char* key) {
    FILE* file = std::fopen("/proc/self/status", "r");
    if (file == nullptr) return -1;
    char line[256];
    int64_t value = -1;
    const size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, file) != nullptr) {
        // The colon must follow at once, so a longer name starting with the key does not match.
        if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
            value = std::atoll(line + length + 1);
            break;
        }
    }
    std::fclose(file);
    return value;
}

void copySmaps(const char* path) {
    if (path == nullptr) return;
    FILE* from = std::fopen("/proc/self/smaps", "r");
    FILE* to = std::fopen(path, "w");
    char buffer[4096];
    size_t got = 0;
    // When either file fails to open nothing is copied, and the other is still closed.
    while (from != nullptr && to != nullptr &&
           (got = std::fread(buffer, 1, sizeof buffer, from)) > 0)
        std::fwrite(buffer, 1, got, to);
    if (from != nullptr) std::fclose(from);
    if (to != nullptr) std::fclose(to);
}

} // namespace bench
