#include "world/WorldMemory.h"

#if defined(__EMSCRIPTEN__)
#include <cstdlib>
#elif defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include <cstdint>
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

constexpr std::size_t kGrain = 16;
// Regions are whole pages, of any page size the system uses (and a multiple
// of Windows' 64 KiB granularity).
constexpr std::size_t kPage = std::size_t{64} << 10;
// The game's region: a segment's objects need a few kilobytes at a time.
constexpr std::size_t kRegionSize = std::size_t{1} << 20;
// Under AddressSanitizer a poisoned gap after every block catches overflows;
// a freed block stays poisoned until its memory is cut again.
constexpr std::size_t kGuard = WORLD_MEMORY_ASAN ? 16 : 0;

std::size_t roundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

// At the start of every region.
struct alignas(kGrain) Region {
    std::size_t size; // bytes, this header included
    std::size_t used; // bytes cut so far, this header included
    std::size_t live; // objects cut from it and not yet released
};

// Before every block: the region it was cut from.
struct alignas(kGrain) Header {
    Region* region;
    std::size_t size;
};
static_assert(sizeof(Header) == kGrain, "the header keeps blocks aligned");

Region* current = nullptr;
std::size_t regionSize = kRegionSize;
std::size_t liveObjects = 0;
std::size_t heldRegions = 0;

#if defined(__EMSCRIPTEN__)

bool above(const void* a, const void* b) {
    return reinterpret_cast<std::uintptr_t>(a) > reinterpret_cast<std::uintptr_t>(b);
}

// A region of `size` bytes from malloc lying above `floor` (anywhere when
// floor is null), or null. Blocks that come back lower are chained through
// their first bytes while the search goes on, so malloc cannot give them again.
char* newMemory(std::size_t size, const void* floor) {
    void* lower = nullptr;
    void* fresh = nullptr;
    for (;;) {
        if (posix_memalign(&fresh, kGrain, size) != 0) {
            fresh = nullptr;
            break;
        }
        if (floor == nullptr || above(fresh, floor)) break;
        *static_cast<void**>(fresh) = lower;
        lower = fresh;
    }
    while (lower != nullptr) {
        void* next = *static_cast<void**>(lower);
        std::free(lower);
        lower = next;
    }
    return static_cast<char*>(fresh);
}

void freeMemory(char* start, std::size_t) {
    std::free(start);
}

#else

// The reservation of address space, made at the first region, and how much of
// it the regions have taken. Regions rise by being cut from it in order.
char* space = nullptr;
std::size_t spaceSize = 0;
std::size_t spaceUsed = 0;

char* reserve(std::size_t size) {
#if defined(_WIN32)
    return static_cast<char*>(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS));
#else
    void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
#endif
}

// The next `size` bytes of the reservation, given memory; null when the
// reservation has no room left or the system has no memory to give.
char* newMemory(std::size_t size, const void*) {
    if (space == nullptr) {
        constexpr std::size_t kWanted = sizeof(void*) >= 8 ? std::size_t{1} << 40 : 1u << 28;
        for (std::size_t want = kWanted; space == nullptr && want >= (std::size_t{1} << 26);
             want /= 2) {
            space = reserve(want);
            spaceSize = space != nullptr ? want : 0;
        }
        if (space == nullptr) return nullptr;
    }
    if (size > spaceSize - spaceUsed) return nullptr;
    char* start = space + spaceUsed;
#if defined(_WIN32)
    if (VirtualAlloc(start, size, MEM_COMMIT, PAGE_READWRITE) == nullptr) return nullptr;
#else
    if (mprotect(start, size, PROT_READ | PROT_WRITE) != 0) return nullptr;
#endif
    spaceUsed += size;
    return start;
}

// Gives the pages back; the address space stays reserved and is not used again.
void freeMemory(char* start, std::size_t size) {
#if defined(_WIN32)
    VirtualFree(start, size, MEM_DECOMMIT);
#else
    mmap(start, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
#endif
}

#endif

void startAgain(Region* region) {
    region->used = sizeof(Region);
}

Region* startRegion(std::size_t need) {
    const std::size_t size =
        roundUp(sizeof(Region) + need > regionSize ? sizeof(Region) + need : regionSize, kPage);
    char* start = newMemory(size, current);
    if (start == nullptr) return nullptr;
    Region* region = new (start) Region{size, sizeof(Region), 0};
#if WORLD_MEMORY_ASAN
    // Whatever its pages held before stays out of bounds until it is cut.
    ASAN_POISON_MEMORY_REGION(start + sizeof(Region), size - sizeof(Region));
    // The leak checker does not look inside by itself: memory that only world
    // objects point to would look leaked.
    __lsan_register_root_region(start, size);
#endif
    ++heldRegions;
    return region;
}

void endRegion(Region* region) {
    char* start = reinterpret_cast<char*>(region);
    const std::size_t size = region->size;
#if WORLD_MEMORY_ASAN
    __lsan_unregister_root_region(start, size);
    ASAN_UNPOISON_MEMORY_REGION(start, size);
#endif
    region->~Region();
    freeMemory(start, size);
    --heldRegions;
}

} // namespace

void* WorldMemory::allocate(std::size_t size) {
    const std::size_t body = roundUp(size == 0 ? 1 : size, kGrain);
    const std::size_t need = sizeof(Header) + body + kGuard;
    if (current == nullptr || need > current->size - current->used) {
        Region* fresh = startRegion(need);
        if (fresh == nullptr) throw std::bad_alloc();
        if (current != nullptr && current->live == 0) endRegion(current);
        current = fresh;
    }
    char* at = reinterpret_cast<char*>(current) + current->used;
#if WORLD_MEMORY_ASAN
    ASAN_UNPOISON_MEMORY_REGION(at, sizeof(Header) + size);
#endif
    Header* header = new (at) Header{current, size};
    current->used += need;
    ++current->live;
    ++liveObjects;
    return header + 1;
}

void WorldMemory::release(void* block) {
    if (block == nullptr) return;
    Header* header = static_cast<Header*>(block) - 1;
    Region* region = header->region;
#if WORLD_MEMORY_ASAN
    ASAN_POISON_MEMORY_REGION(header, sizeof(Header) + header->size);
#endif
    --liveObjects;
    if (--region->live != 0) return;
    if (region == current)
        startAgain(region);
    else
        endRegion(region);
}

std::size_t WorldMemory::alive() {
    return liveObjects;
}

std::size_t WorldMemory::regions() {
    return heldRegions;
}

void WorldMemory::setRegionSizeForTests(std::size_t bytes) {
    regionSize = bytes == 0 ? kRegionSize : bytes;
    // With nothing alive the next object may go anywhere: in a region of the new size.
    if (liveObjects == 0 && current != nullptr) {
        endRegion(current);
        current = nullptr;
    }
}
