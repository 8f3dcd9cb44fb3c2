#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class Beam_tank : public All, public Enemy {
  public:
    Beam_tank(double x, double y, double vx);
    void update() override;
    void draw() override;
    void onHit() override;
};
