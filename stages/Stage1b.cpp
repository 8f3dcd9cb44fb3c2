#include "stages/Stage1b.h"

#include "enemies/Tackle.h"
#include "enemies/Wheel.h"
#include "player/Player.h"
#include "world/File.h"
#include "world/Map.h"

Stage1b::Stage1b(int) : Stage(STAGE_1B) {
    new Map(obj.services.file->mapHandles[MAP_1B], 100, 39);
    const StageStart& start = stageStart(STAGE_1B, 0);
    new Player(start.x, start.y, start.facingRight);
    // Two tackles, and two wheels of radius 0 that stand still at their centres.
    new Tackle(1600, 768, -1);
    new Tackle(1856, 800, -1);
    new Wheel(2848, 640, 0, 0, 0);
    new Wheel(2688, 544, 0, 0, 0);
}
