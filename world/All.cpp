#include "world/All.h"

#include "app/Obj.h"
#include "stages/Stage.h"

All::All() { obj.objectRegistry.insert(this); }

All::~All() {
    Stage* stage = obj.currentStage;
    if (stage != nullptr && stage->cursor != obj.objectRegistry.end() && *stage->cursor == this) {
        ++stage->cursor;
    }
    obj.objectRegistry.erase(this);
}
