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

    // Its picture is kPictureWidth x kHeight, the left edge at anchorX; the
    // body column, the only part that meets walls and ledges, is kBodyWidth
    // wide and kBodyOffset right of that edge.
    static constexpr int kPictureWidth = 64;
    static constexpr int kHeight = 32;
    static constexpr int kBodyOffset = 32;
    static constexpr int kBodyWidth = 16;

    double vx;
    double anchorX; // left edge of the picture; never snapped by a turn
    int hitPoints = 4;
};
