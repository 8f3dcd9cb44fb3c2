// An airborne wheel that hangs still until it comes into view, then every two
// seconds aims at the player and dashes in a straight line to where the player
// stood, stopping there or at a wall. Only a shot during a dash destroys it.
#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class Flying_wheel : public All, public Enemy {
  public:
    Flying_wheel(double x, double y, double speed);
    void update() override;
    void draw() override;
    void onHit() override;

    // Width and height of its box.
    static constexpr int kSize = 32;
    // One frame of aiming (the first active frame) or dashing.
    void dashStep();

    bool waiting = false;
    bool active = false;
    bool aimed = false; // vulnerable while set
    int waitStartTime = 0;
    double speed;
    double targetX = 0;
    double targetY = 0;
    double dirX = 0;
    double dirY = 0;
};
