#include "world/All.h"

#include "app/Obj.h"
#include "world/World.h"

All::All() {
    obj.objectRegistry.insert(this);
}

All::~All() {
    if (obj.currentWorld != nullptr) obj.currentWorld->leaving(this);
    obj.objectRegistry.erase(this);
}
