// A 32 x 32 walker that paces along its platform at a constant speed, turning at
// walls and at the edge of the floor. Two shots destroy it.
#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class Tackle : public All, public Enemy {
  public:
    Tackle(double x, double y, double vx);
    void update() override;
    void draw() override;
    void onHit() override;

    // Width and height of its box.
    static constexpr int kSize = 32;

    double vx; // sign is the walking direction, negative = left
    int hitPoints = 2;
};
