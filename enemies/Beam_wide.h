// The wide beam enemy: patrols at a fixed height and, when the player comes
// within 160 pixels in front of it, fires a fan of 25 beams (five waves of five,
// 100 ms apart, over 120 degrees), then stands still for two seconds.
#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class Beam_wide : public All, public Enemy {
  public:
    Beam_wide(double x, double y, double vx);
    void update() override;
    void draw() override;
    void onHit() override;

    // Width and height of its box.
    static constexpr int kSize = 32;
    // Creates the 25 beams of a fan at (x0, y0) and starts the pause.
    void fireFan(double x0, double y0);

    double vx;
    bool firing = false;
    int fireTime = 0;
    int hitPoints = 5;
};

// One beam of a fan: waits for its delay (seconds), then flies in a straight
// line at (vx, vy), drawn turned to angle (radians, clockwise on screen).
class WideBeam : public All, public Enemy {
  public:
    WideBeam(double x, double y, double vx, double vy, double angle, double delay);
    void update() override;
    void draw() override;
    void onHit() override;

    double vx;
    double vy;
    double angle;
    double delay;
    double spawnTime;
};
