// The bench's frame runs on the headless back end, which is linked into this
// program of its own (the driver, Bench.cpp, calls it):
//
//   duskmarrow-bench-headless frames headless <scene> <frames>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/Measure.h"

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "frames") == 0 && std::strcmp(argv[2], "headless") == 0) {
        return bench::measureFrames(std::atoi(argv[3]), std::atoi(argv[4]));
    }
    std::fprintf(stderr, "usage: duskmarrow-bench-headless frames headless <scene> <frames>\n");
    return 2;
}
