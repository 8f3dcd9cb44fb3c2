// A walker drawn 64 x 32 whose reach follows a four-step cycle of 200 ms steps
// on the clock: a 16-pixel body column, widened 32 pixels to the left in the
// first step and 32 pixels to the right in the third. Four shots destroy it.
#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class Oni : public All, public Enemy {
  public:
    Oni(double x, double y, double vx);
    void update() override;
    void draw() override;
    void onHit() override;

    double vx;
    double anchorX; // left edge of the picture; never snapped by a turn
    int hitPoints = 4;
};
