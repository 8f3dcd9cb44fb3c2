#include "stages/Stage2c.h"

#include "bosses/Boss2.h"
#include "player/Player.h"
#include "world/File.h"
#include "world/Map.h"

Stage2c::Stage2c(int) : Stage(STAGE_2C) {
    new Map(obj.services.file->mapHandles[MAP_2C], 20, 17);
    new Player(128, 352, true);
    // The second boss's room.
    new Boss2();
}
