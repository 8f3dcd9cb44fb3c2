/*
 * Fills the segment from its constructor; the variant only chooses where the player starts, so the
 * enemies are the same either way.
 */
#include "stages/Stage2a.h"

#include "enemies/Oni.h"
#include "enemies/Tackle.h"
#include "enemies/Wheel.h"
#include "player/Player.h"
#include "world/File.h"
#include "world/Geometry.h"
#include "world/Map.h"

Stage2a::Stage2a(int variant) : Stage(STAGE_2A) {
    new Map(obj.services.file->mapHandles[MAP_2A], 100, 30);
    const StageStart& start = stageStart(STAGE_2A, variant);
    new Player(start.x, start.y, start.facingRight);
    // Wheels 3 and 4 share one circle on opposite sides.
    new Tackle(800, 576, -2);
    new Tackle(1088, 512, -2);
    new Wheel(1568, 640, 64, 0, 0.04);
    // Starts half a turn on and turns at the same rate, so it stays 128 pixels across from the
    // wheel above.
    new Wheel(1568, 640, 64, kPi, 0.04);
    new Oni(1888, 384, -1);
    new Wheel(2336, 704, 32, 0, 0.04);
    // The opposite sign makes it turn against the wheels on either side.
    new Wheel(2432, 672, 32, 0, -0.04);
    new Wheel(2528, 640, 32, 0, 0.04);
}
