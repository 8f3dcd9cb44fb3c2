#include "stages/Stage3c.h"

#include "enemies/Beam_tank.h"
#include "enemies/Beam_wide.h"
#include "enemies/Flying_wheel.h"
#include "enemies/Wheel.h"
#include "player/Player.h"
#include "world/File.h"
#include "world/Map.h"

namespace {

constexpr double kThirdTurn = 2.0943951023931953;
constexpr double kTwoThirdsTurn = 4.1887902047863905;

} // namespace

Stage3c::Stage3c(int) : Stage(STAGE_3C) {
    new Map(obj.services.file->mapHandles[MAP_3C], 67, 35);
    const StageStart& start = stageStart(STAGE_3C, 0);
    new Player(start.x, start.y, start.facingRight);
    // Two circles of three wheels, each a third of a turn apart; the second circle,
    // 128 pixels to the right, turns the other way and a little faster.
    new Wheel(932, 324, 32, 0, 0.03);
    new Wheel(932, 324, 32, kThirdTurn, 0.03);
    new Wheel(932, 324, 32, kTwoThirdsTurn, 0.03);
    new Wheel(1060, 324, 32, 0, -0.04);
    new Wheel(1060, 324, 32, kThirdTurn, -0.04);
    new Wheel(1060, 324, 32, kTwoThirdsTurn, -0.04);
    new Beam_tank(1568, 352, -1);
    new Beam_tank(1472, 352, 1);
    new Flying_wheel(1536, 736, 4);
    new Flying_wheel(1504, 800, 4);
    new Flying_wheel(1472, 864, 4);
    new Beam_wide(800, 800, 1);
    new Beam_wide(1120, 800, -1);
}
