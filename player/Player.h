// The wanderer the user steers: runs, jumps, shoots, is hurt by enemies and
// spikes, drives the view and walks through doors.
#pragma once

#include "world/All.h"

class Player : public All {
  public:
    // Sets the start and becomes the current player.
    Player(double x, double y, bool facingRight);
    void update() override;
    void draw() override;

    double getX() const { return x; }
    double getY() const { return y; }

    double x;
    double y;
    double vx = 0;
    double vy = 0;
    bool facingRight;
    bool slowed = false;
    int drawCount = 0;
    // 13: on the ground; 1-12: a jump still driven while Z is held; 0: no drive.
    int jumpTimer = 0;
    int prevJumpTimer = 13;
    int shotCooldown = 0;
    int invincible = 0;
};
