// Loaded into a program with LD_PRELOAD by the bench: stands in front of SDL's
// SDL_RenderPresent, and at the n-th present (DUSKMARROW_BENCH_PRESENTS, 1 by
// default) writes to the file DUSKMARROW_BENCH_REPORT when that present was
// called (CLOCK_MONOTONIC), the CPU time the process had used by then and its
// peak and current resident memory, then ends the process at once. With
// DUSKMARROW_BENCH_SMAPS set, a copy of /proc/self/smaps goes to that file too,
// to see where the memory lies (the bench's memory mode does the same). The
// program itself is not changed.
#include <dlfcn.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/ProcStatus.h"

namespace {

long long nanoseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long presents = 0;

} // namespace

extern "C" void SDL_RenderPresent(void* renderer) {
    const long long calledAt = nanoseconds(CLOCK_MONOTONIC);
    const long long cpu = nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    using Present = void (*)(void*);
    static Present real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    const char* wanted = std::getenv("DUSKMARROW_BENCH_PRESENTS");
    const long last = wanted != nullptr ? std::atol(wanted) : 1;
    if (++presents < last) {
        if (real != nullptr) real(renderer);
        return;
    }
    const char* path = std::getenv("DUSKMARROW_BENCH_REPORT");
    FILE* out = path != nullptr ? std::fopen(path, "w") : stderr;
    if (out != nullptr) {
        std::fprintf(out,
                     "present_ns %lld\ncpu_ns %lld\npeak_kb %lld\nresident_kb %lld\n"
                     "anon_kb %lld\nfile_kb %lld\nshmem_kb %lld\n",
                     calledAt, cpu, static_cast<long long>(bench::statusKilobytes("VmHWM")),
                     static_cast<long long>(bench::statusKilobytes("VmRSS")),
                     static_cast<long long>(bench::statusKilobytes("RssAnon")),
                     static_cast<long long>(bench::statusKilobytes("RssFile")),
                     static_cast<long long>(bench::statusKilobytes("RssShmem")));
        std::fflush(out);
        if (out != stderr) std::fclose(out);
    }
    bench::copySmaps(std::getenv("DUSKMARROW_BENCH_SMAPS"));
    _exit(0);
}
