/*
 * Ties an object's lifetime to its memory and its registry entry.
 */
#include "world/All.h"

#include "app/Obj.h"
#include "world/World.h"
#include "world/WorldMemory.h"

void* All::operator new(std::size_t size) {
    return WorldMemory::allocate(size);
}

void All::operator delete(void* block) {
    WorldMemory::release(block);
}

All::All() {
    obj.objectRegistry.insert(this);
}

All::~All() {
    // Must come before the erase, which would invalidate a cursor standing here.
    if (obj.currentWorld != nullptr) obj.currentWorld->leaving(this);
    obj.objectRegistry.erase(this);
}
