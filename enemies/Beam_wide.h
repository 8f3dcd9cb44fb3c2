#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class Beam_wide : public All, public Enemy {
  public:
    Beam_wide(double x, double y, double vx);
    void update() override;
    void draw() override;
    void onHit() override;
};
