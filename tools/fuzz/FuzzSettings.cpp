// libFuzzer target: the settings file reader.
#include <cstdio>
#include <cstdlib>

#include "SettingsCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = checkSettingsInput(data, size);
    // An empty string is a pass; problems the reader merely lists for a bad text do not end the
    // run.
    if (!fault.empty()) {
        std::fprintf(stderr, "settings reader: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
