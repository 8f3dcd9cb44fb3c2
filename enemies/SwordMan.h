// The sword man: patrols slowly, jumps when the player comes within reach and
// throws a tall sonic boom at a player far ahead of it, then freezes for four
// seconds. The sonic boom flies straight until it meets a wall.
#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class SwordMan : public All, public Enemy {
  public:
    SwordMan(double x, double y, double vx);
    void update() override;
    void draw() override;
    void onHit() override;

    // Width and height of its box.
    static constexpr int kSize = 32;
    // One frame of a jump: gravity, the ceiling and the landing.
    void jumpStep();

    double vx;
    double baseY = 0;
    double vy = 0;
    bool jumping = false;
    bool returning = false;
    bool coolingDown = false;
    bool landed = false;
    int jumpStartTime = 0;
    int shotTime = 0;
    int landTime = 0;
    int hitPoints = 5;
};

// A 32 x 96 blade whose left half (16 x 96) hurts; player shots pass through it.
class SonicBoom : public All, public Enemy {
  public:
    SonicBoom(double x, double y, double vx);
    void update() override;
    void draw() override;
    void onHit() override;

    double vx;
};
