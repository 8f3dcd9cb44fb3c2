// The last boss, in the final room: a 128 x 64 shape that glides between random
// points of the room, two seconds a glide, letting a drip fall at the end of
// each. It throws a sonic boom at a wanderer far away, fires a downward fan of
// beams at one far above or below, and grows downward for half a second when
// the wanderer comes close. It takes 40 shots.
#pragma once

#include "bosses/Boss.h"
#include "world/All.h"
#include "world/Enemy.h"

class Boss3 : public Boss {
  public:
    Boss3();
    void update() override;
    void draw() override;

    // Fires five waves of five beams downward from (fx, fy) and blocks the next
    // fan for two seconds.
    void fireFan(double fx, double fy);

    // Frames run of the current glide, 0 to 119; negative during the opening pause.
    int tick = -180;
    // Glide steps done, and the glide's length in steps.
    int step = 0;
    int duration = 0;
    // Clock readings of the last fan, boom and growth.
    int fanTime = 0;
    int boomTime = 0;
    int enlargeTime = 0;
    double startX = 0;
    double startY = 0;
    double targetX = 0;
    double targetY = 0;
    // Each attack waits two seconds after it was used.
    bool boomBlocked = false;
    bool fanBlocked = false;
    // The box is 96 high for 500 ms after the wanderer came close.
    bool enlarged = false;
};

// A drip from the last boss: 16 x 16, falls faster and faster until it meets a
// solid tile. Shots pass through it.
class Drip : public All, public Enemy {
  public:
    Drip(double x, double y, int variant);
    void update() override;
    void draw() override;
    void onHit() override;

    double vy = 0;
    // Picture drip[variant], 0 to 2.
    int variant;
};
