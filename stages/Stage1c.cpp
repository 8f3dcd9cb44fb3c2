#include "stages/Stage1c.h"

#include "bosses/Boss1.h"
#include "player/Player.h"
#include "world/File.h"
#include "world/Map.h"

Stage1c::Stage1c(int) : Stage(STAGE_1C) {
    new Map(obj.services.file->mapHandles[MAP_1C], 20, 20);
    new Player(64, 576, true);
    // The first boss's room.
    new Boss1();
}
