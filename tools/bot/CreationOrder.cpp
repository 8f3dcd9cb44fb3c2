// Memory in creation order. The stage walks visit world objects in the order of
// their addresses, which the allocator decides; with the usual allocator that
// order changes with everything allocated and freed before (and differs between
// an AddressSanitizer build and a plain one), so the same keys can play out a
// little differently from one program to the next. This replacement of the
// global operator new hands out addresses that only ever rise, so the walks
// visit objects in the order they were created, in every build and every run:
// a recorded route replays frame for frame wherever it is replayed.
//
// Small blocks are cut from one large reservation and never reused (a run of
// the whole game allocates a few tens of megabytes); large blocks (sound
// samples, the search's tables) go to malloc as usual. Under AddressSanitizer
// every small block gets a poisoned guard after it and is poisoned when freed,
// so overflows and uses after delete are still caught.
#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "tools/bot/CreationOrder.h"

// GCC says it builds with AddressSanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define CREATION_ORDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CREATION_ORDER_ASAN 1
#endif
#endif
#ifndef CREATION_ORDER_ASAN
#define CREATION_ORDER_ASAN 0
#endif
#if CREATION_ORDER_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Address space, touched as used; a quarter of a gigabyte where addresses have
// 32 bits (the browser build's runner), which is still far more than a run uses.
constexpr std::size_t kReserved = sizeof(void*) >= 8 ? std::size_t{16} << 30 : std::size_t{1} << 28;
constexpr std::size_t kLarge = std::size_t{1} << 16; // from here on, malloc
constexpr std::size_t kGrain = 16;
constexpr std::size_t kGuard = CREATION_ORDER_ASAN ? 16 : 0;

// Sits right before every block; `start` is where the block's memory begins
// (for malloc'd blocks, the pointer to free).
struct alignas(kGrain) Header {
    void* start;
    std::uint32_t size;
    std::uint32_t fromMalloc;
};
static_assert(sizeof(Header) == kGrain, "the header keeps blocks aligned");

std::size_t roundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

char* arena() {
    static char* const base = [] {
        void* p = mmap(nullptr, kReserved, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) {
            std::fputs("creation-order memory: cannot reserve address space\n", stderr);
            std::abort();
        }
        return static_cast<char*>(p);
    }();
    return base;
}

std::atomic<std::size_t> used{0};
std::atomic<bool> plainMalloc{false};

#if CREATION_ORDER_ASAN
// The leak checker does not look inside this reservation by itself; blocks
// that only this memory points to (sound samples, say) would look leaked.
void showArenaToLeakChecker() {
    __lsan_register_root_region(arena(), used.load());
}
#endif

void* allocate(std::size_t size, std::size_t alignment) {
    if (alignment < kGrain) alignment = kGrain;
    if (size >= kLarge || alignment > kGrain || plainMalloc.load(std::memory_order_relaxed)) {
        void* start = std::malloc(size + alignment + sizeof(Header));
        if (start == nullptr) return nullptr;
        const auto at =
            roundUp(reinterpret_cast<std::uintptr_t>(start) + sizeof(Header), alignment);
        Header* header = reinterpret_cast<Header*>(at) - 1;
        header->start = start;
        header->size = 0;
        header->fromMalloc = 1;
        return reinterpret_cast<void*>(at);
    }
#if CREATION_ORDER_ASAN
    static const bool registered = [] { return std::atexit(showArenaToLeakChecker) == 0; }();
    (void)registered;
#endif
    const std::size_t body = roundUp(size == 0 ? 1 : size, kGrain);
    const std::size_t total = sizeof(Header) + body + kGuard;
    const std::size_t offset = used.fetch_add(total);
    if (offset + total > kReserved) return nullptr;
    char* start = arena() + offset;
    Header* header = reinterpret_cast<Header*>(start);
    header->start = start;
    header->size = static_cast<std::uint32_t>(size);
    header->fromMalloc = 0;
    char* block = start + sizeof(Header);
#if CREATION_ORDER_ASAN
    ASAN_POISON_MEMORY_REGION(start, sizeof(Header));
    ASAN_POISON_MEMORY_REGION(block + size, body - size + kGuard);
#endif
    return block;
}

void release(void* block) {
    if (block == nullptr) return;
    Header* header = static_cast<Header*>(block) - 1;
#if CREATION_ORDER_ASAN
    ASAN_UNPOISON_MEMORY_REGION(header, sizeof(Header));
#endif
    if (header->fromMalloc != 0) {
        std::free(header->start);
        return;
    }
#if CREATION_ORDER_ASAN
    // Poisoned for good: the address is never handed out again.
    const std::size_t size = header->size;
    ASAN_POISON_MEMORY_REGION(header, sizeof(Header) + roundUp(size == 0 ? 1 : size, kGrain));
#endif
}

void* allocateOrThrow(std::size_t size, std::size_t alignment) {
    void* block = allocate(size, alignment);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

} // namespace

void allocateInAnyOrder() {
    plainMalloc.store(true);
}

void* operator new(std::size_t size) {
    return allocateOrThrow(size, kGrain);
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size, kGrain);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, kGrain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, kGrain);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* block) noexcept {
    release(block);
}
void operator delete[](void* block) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    release(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release(block);
}
