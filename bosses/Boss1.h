// The boss of the first group's last room: a 64 x 64 brute that drops in from
// the ceiling, then hops at the wanderer three times, rises, falls back and
// brings down a rain of rocks, over and over. It takes 100 shots.
#pragma once

#include "bosses/Boss.h"
#include "world/All.h"
#include "world/Enemy.h"

class Boss1 : public Boss {
  public:
    Boss1();
    void update() override;
    void draw() override;

    double vx = 0;
    double vy = 0;
    // Frames run of the 960-frame pattern; negative while dropping in.
    int tick = -160;
    // Picture boss1[pose] drawn this frame.
    int pose = 0;
};

// A rock of the rain: falls from the top of the room, turning as it falls, until
// it is below the room or shot.
class Rock : public All, public Enemy {
  public:
    Rock(double x, double y, double spin);
    void update() override;
    void draw() override;
    void onHit() override;

    double vy = 0;
    double angle = 0;
    // Radians added to angle each frame.
    double spin;
};
