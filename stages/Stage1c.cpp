/*
 * Sets up a boss segment entirely in its constructor: the map first, then the player at start 0,
 * then the boss.
 */
#include "stages/Stage1c.h"

#include "bosses/Boss1.h"
#include "player/Player.h"
#include "world/File.h"
#include "world/Map.h"

Stage1c::Stage1c(int) : Stage(STAGE_1C) {
    new Map(obj.services.file->mapHandles[MAP_1C], 20, 20);
    const StageStart& start = stageStart(STAGE_1C, 0);
    new Player(start.x, start.y, start.facingRight);
    // The first boss's room.
    new Boss1();
}
