// libFuzzer target: the map reader, its overlap query and block breaking.
#include <cstdio>
#include <cstdlib>

#include "MapCheck.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startMapCheck();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = checkMapInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "map reader: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
