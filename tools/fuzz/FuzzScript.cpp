// libFuzzer target: the headless runner's script reader.
#include <cstdio>
#include <cstdlib>

#include "ScriptCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = checkScriptInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "script reader: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
