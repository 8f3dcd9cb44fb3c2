/*
 * Assembles a boss segment in one constructor call, creating the map, the player at start 0 and
 * the boss in that order.
 */
#include "stages/Stage2c.h"

#include "bosses/Boss2.h"
#include "player/Player.h"
#include "world/File.h"
#include "world/Map.h"

Stage2c::Stage2c(int) : Stage(STAGE_2C) {
    new Map(obj.services.file->mapHandles[MAP_2C], 20, 17);
    const StageStart& start = stageStart(STAGE_2C, 0);
    new Player(start.x, start.y, start.facingRight);
    // The second boss's room.
    new Boss2();
}
