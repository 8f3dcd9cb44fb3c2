/*
 * Builds the segment in its constructor, using the variant just to pick the player's start; the
 * enemy layout does not depend on it.
 */
#include "stages/Stage3b.h"

#include "enemies/Flying_wheel.h"
#include "enemies/SwordMan.h"
#include "enemies/Tackle.h"
#include "player/Player.h"
#include "world/File.h"
#include "world/Map.h"

Stage3b::Stage3b(int variant) : Stage(STAGE_3B) {
    new Map(obj.services.file->mapHandles[MAP_3B], 126, 26);
    const StageStart& start = stageStart(STAGE_3B, variant);
    new Player(start.x, start.y, start.facingRight);
    new Tackle(1088, 384, -2);
    new Flying_wheel(1312, 320, 4);
    new Flying_wheel(1568, 288, 4);
    // This tackle and the next share a height and start 96 pixels apart.
    new Tackle(1792, 512, -2);
    new Tackle(1696, 512, -2);
    new SwordMan(2624, 416, -0.5);
}
