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
        if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
            value = std::atoll(line + length + 1);
            break;
        }
    }
    std::fclose(file);
    return value;
}

} // namespace bench
