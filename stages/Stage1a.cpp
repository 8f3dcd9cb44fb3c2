#include "stages/Stage1a.h"

#include "enemies/Tackle.h"
#include "enemies/Wheel.h"
#include "player/Player.h"
#include "world/File.h"
#include "world/Map.h"

Stage1a::Stage1a(int variant) : Stage(STAGE_1A) {
    new Map(obj.services.file->mapHandles[MAP_1A], 88, 39);
    const StageStart& start = stageStart(STAGE_1A, variant);
    new Player(start.x, start.y, start.facingRight);
    // The opening run: a tackle on the floor and two wheels turning opposite ways.
    new Tackle(1216, 896, -1);
    new Wheel(1824, 512, 16, 0, 0.1);
    new Wheel(1984, 512, 16, 0, -0.1);
}
