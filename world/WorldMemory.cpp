#include "world/WorldMemory.h"

#if !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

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

#if defined(__EMSCRIPTEN__)
// The browser's memory is all real: a little, which a segment's objects never
// come near filling (the whole route's busiest segment uses under 10 KiB).
constexpr std::size_t kReserved = std::size_t{16} << 20;
#else
constexpr std::size_t kReserved = std::size_t{1} << 30; // address space, touched as used
#endif
constexpr std::size_t kGrain = 16;
// Under AddressSanitizer a poisoned gap after every block catches overflows;
// freed blocks stay poisoned until the reservation is used again.
constexpr std::size_t kGuard = WORLD_MEMORY_ASAN ? 16 : 0;

struct Header {
    std::uint64_t size;
    std::uint64_t spare;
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

// The reservation, made at the first world object; null when none could be
// made (world objects then come from the usual allocator).
char* reservation() {
    static bool tried = false;
    if (!tried) {
        tried = true;
#if defined(__EMSCRIPTEN__)
        base = static_cast<char*>(std::malloc(kReserved));
#else
        void* p = mmap(nullptr, kReserved, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        base = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
#endif
#if WORLD_MEMORY_ASAN
        if (base != nullptr) std::atexit(showToLeakChecker);
#endif
    }
    return base;
}

bool inReservation(const void* block) {
    const char* at = static_cast<const char*>(block);
    return base != nullptr && at >= base && at < base + kReserved;
}

} // namespace

void* WorldMemory::allocate(std::size_t size) {
    char* start = reservation();
    if (live == 0 && used != 0) {
        // Nothing alive: start again from the beginning, and give the pages back.
#if !defined(__EMSCRIPTEN__)
        madvise(start, used, MADV_DONTNEED);
#endif
#if WORLD_MEMORY_ASAN
        ASAN_POISON_MEMORY_REGION(start, used);
#endif
        used = 0;
    }
    const std::size_t body = (size + kGrain - 1) / kGrain * kGrain;
    const std::size_t total = sizeof(Header) + body + kGuard;
    // Without room the object still gets memory, only not in creation order.
    if (start == nullptr || used + total > kReserved) return ::operator new(size);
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
    if (!inReservation(block)) {
        ::operator delete(block);
        return;
    }
#if WORLD_MEMORY_ASAN
    Header* header = static_cast<Header*>(block) - 1;
    ASAN_POISON_MEMORY_REGION(header, sizeof(Header) + header->size);
#endif
    --live;
}

std::size_t WorldMemory::alive() {
    return live;
}
