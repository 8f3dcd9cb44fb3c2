/*
 * Creates the map, the player at start 0 and a single enemy, all from the constructor.
 */
#include "stages/Stage4a.h"

#include "enemies/Tackle.h"
#include "player/Player.h"
#include "world/File.h"
#include "world/Map.h"

Stage4a::Stage4a(int) : Stage(STAGE_4A) {
    new Map(obj.services.file->mapHandles[MAP_4A], 164, 28);
    const StageStart& start = stageStart(STAGE_4A, 0);
    new Player(start.x, start.y, start.facingRight);
    new Tackle(3136, 512, -1);
}
