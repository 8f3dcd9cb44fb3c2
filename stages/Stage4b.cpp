/*
 * Puts together a boss segment in its constructor, with the map made first, the player at start 0
 * next and the boss last.
 */
#include "stages/Stage4b.h"

#include "bosses/Boss3.h"
#include "player/Player.h"
#include "world/File.h"
#include "world/Map.h"

Stage4b::Stage4b(int) : Stage(STAGE_4B) {
    new Map(obj.services.file->mapHandles[MAP_4B], 20, 20);
    const StageStart& start = stageStart(STAGE_4B, 0);
    new Player(start.x, start.y, start.facingRight);
    // The last boss's room.
    new Boss3();
}
