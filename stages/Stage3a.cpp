/*
 * Populates the segment from its constructor; the variant goes only to stageStart, so every entry
 * meets the same enemies in the same places.
 */
#include "stages/Stage3a.h"

#include "enemies/Beam_tank.h"
#include "enemies/Flying_beam.h"
#include "enemies/Oni.h"
#include "enemies/Tackle.h"
#include "player/Player.h"
#include "world/File.h"
#include "world/Map.h"

Stage3a::Stage3a(int variant) : Stage(STAGE_3A) {
    new Map(obj.services.file->mapHandles[MAP_3A], 100, 50);
    const StageStart& start = stageStart(STAGE_3A, variant);
    new Player(start.x, start.y, start.facingRight);
    // Tanks 5 to 8 stand in one column, 64 pixels apart.
    new Oni(960, 736, -1);
    new Tackle(1376, 736, -2);
    new Beam_tank(2208, 384, -1);
    new Beam_tank(2432, 352, 1);
    // The column is written out tank by tank, so moving it sideways means changing x in all four
    // lines.
    new Beam_tank(1920, 1248, 1);
    new Beam_tank(1920, 1184, 1);
    new Beam_tank(1920, 1120, 1);
    new Beam_tank(1920, 1056, 1);
    new Flying_beam(1440, 1184, -1);
}
