// A ground enemy that drives along its floor by the walking rules and fires
// bursts of five beams, sideways at a level player in front of it or straight up
// at a player above; after each burst it stands still for two seconds.
#pragma once

#include "enemies/BurstPause.h"
#include "world/All.h"
#include "world/Enemy.h"

class Beam_tank : public All, public Enemy {
  public:
    Beam_tank(double x, double y, double vx);
    void update() override;
    void draw() override;
    void onHit() override;

    // Width and height of its box.
    static constexpr int kSize = 32;
    // Five beams from (x, y), leaving 100 ms apart; starts the pause.
    void fireBurst(double x, double y, double speed, bool horizontal);

    double vx; // sign is the facing, negative = left
    BurstPause pause;
    int hitPoints = 2;
};
