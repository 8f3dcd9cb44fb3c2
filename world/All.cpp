#include "world/All.h"

#include "app/Obj.h"
#include "stages/Stage.h"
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
    Stage* stage = obj.currentStage;
    if (stage != nullptr && stage->cursor != obj.objectRegistry.end() && *stage->cursor == this) {
        ++stage->cursor;
    }
    obj.objectRegistry.erase(this);
}
