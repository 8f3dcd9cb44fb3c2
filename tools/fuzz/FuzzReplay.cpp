// libFuzzer target: the replay reader.
#include <cstdio>
#include <cstdlib>

#include "ReplayCheck.h"

// Any bytes go in as they come; a refused replay passes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = checkReplayInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "replay reader: %s\n", fault.c_str());
        // libFuzzer counts the abort as a crash.
        std::abort();
    }
    return 0;
}
