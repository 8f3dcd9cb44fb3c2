/*
 * Prepares a boss segment in its constructor: map, then the player at start 0, then a boss that
 * takes its own arguments.
 */
#include "stages/Stage3d.h"

#include "bosses/Boss2White.h"
#include "player/Player.h"
#include "world/File.h"
#include "world/Map.h"

Stage3d::Stage3d(int) : Stage(STAGE_3D) {
    new Map(obj.services.file->mapHandles[MAP_3D], 20, 20);
    const StageStart& start = stageStart(STAGE_3D, 0);
    new Player(start.x, start.y, start.facingRight);
    // The white form's room.
    new Boss2White(284, 300, 4);
}
