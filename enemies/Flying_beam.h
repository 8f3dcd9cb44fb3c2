// A hovering enemy that patrols at a fixed height and fires bursts of five
// beams at the player, sideways when level with it and in front, straight down
// when the player is below; after each burst it hangs still for two seconds.
#pragma once

#include "enemies/BurstPause.h"
#include "world/All.h"
#include "world/Enemy.h"

class Flying_beam : public All, public Enemy {
  public:
    Flying_beam(double x, double y, double vx);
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

// One beam of a burst (also fired by the beam tank): waits for its delay
// (seconds), then flies along x or y at speed until it meets a wall.
class Beam : public All, public Enemy {
  public:
    Beam(double x, double y, double speed, bool horizontal, double delay);
    // The five beams of a burst from (x, y), leaving 100 ms apart.
    static void burst(double x, double y, double speed, bool horizontal);
    void update() override;
    void draw() override;
    void onHit() override;

    double speed; // negative = left or up
    double delay;
    double spawnTime;
    bool horizontal;
};
