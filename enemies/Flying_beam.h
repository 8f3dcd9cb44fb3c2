#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class Flying_beam : public All, public Enemy {
  public:
    Flying_beam(double x, double y, double vx);
    void update() override;
    void draw() override;
    void onHit() override;
};
