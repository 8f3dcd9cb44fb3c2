#include "world/WorldMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

// GCC says it builds with AddressSanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define WORLD_MEMORY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WORLD_MEMORY_ASAN 1
#endif
#endif
#ifndef WORLD_MEMORY_ASAN
#define WORLD_MEMORY_ASAN 0
#endif
#if WORLD_MEMORY_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr std::size_t kReserved = std::size_t{4} << 30; // address space, touched as used
constexpr std::size_t kGrain = 16;
// Under AddressSanitizer a poisoned gap after every block catches overflows;
// freed blocks stay poisoned until the reservation is used again.
constexpr std::size_t kGuard = WORLD_MEMORY_ASAN ? 16 : 0;

struct Header {
    std::size_t size;
    std::size_t spare;
};
static_assert(sizeof(Header) == kGrain, "the header keeps blocks aligned");

char* base = nullptr;
std::size_t used = 0;
std::size_t live = 0;

#if WORLD_MEMORY_ASAN
// The leak checker does not look inside this reservation by itself; memory that
// only world objects point to would look leaked.
void showToLeakChecker() {
    if (used != 0) __lsan_register_root_region(base, used);
}
#endif

char* reservation() {
    if (base == nullptr) {
        void* p = mmap(nullptr, kReserved, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) {
            std::fputs("duskmarrow: cannot reserve memory for the world\n", stderr);
            std::abort();
        }
        base = static_cast<char*>(p);
#if WORLD_MEMORY_ASAN
        std::atexit(showToLeakChecker);
#endif
    }
    return base;
}

} // namespace

void* WorldMemory::allocate(std::size_t size) {
    char* start = reservation();
    if (live == 0 && used != 0) {
        // Nothing alive: start again from the beginning, and give the pages back.
        madvise(start, used, MADV_DONTNEED);
#if WORLD_MEMORY_ASAN
        ASAN_POISON_MEMORY_REGION(start, used);
#endif
        used = 0;
    }
    const std::size_t body = (size + kGrain - 1) / kGrain * kGrain;
    const std::size_t total = sizeof(Header) + body + kGuard;
    if (used + total > kReserved) throw std::bad_alloc();
    Header* header = reinterpret_cast<Header*>(start + used);
#if WORLD_MEMORY_ASAN
    ASAN_UNPOISON_MEMORY_REGION(header, sizeof(Header) + size);
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(header + 1) + size, body - size + kGuard);
#endif
    header->size = size;
    used += total;
    ++live;
    return header + 1;
}

void WorldMemory::release(void* block) {
    if (block == nullptr) return;
    Header* header = static_cast<Header*>(block) - 1;
#if WORLD_MEMORY_ASAN
    ASAN_POISON_MEMORY_REGION(header, sizeof(Header) + header->size);
#endif
    --live;
}

std::size_t WorldMemory::alive() {
    return live;
}
