/*
 * Lays out the segment in its constructor: map, player, then the enemies in order of rising x.
 */
#include "stages/Stage2b.h"

#include "enemies/Flying_beam.h"
#include "enemies/Oni.h"
#include "enemies/Tackle.h"
#include "player/Player.h"
#include "world/File.h"
#include "world/Map.h"

Stage2b::Stage2b(int) : Stage(STAGE_2B) {
    new Map(obj.services.file->mapHandles[MAP_2B], 160, 30);
    // The index is fixed at 0, so the player begins in the same place whatever variant the caller
    // passes.
    const StageStart& start = stageStart(STAGE_2B, 0);
    new Player(start.x, start.y, start.facingRight);
    new Oni(864, 416, -1);
    new Tackle(1408, 512, 2);
    new Oni(1568, 512, -1);
    new Tackle(1664, 512, 2);
    new Flying_beam(2592, 288, -1);
    new Flying_beam(3456, 416, -1);
}
