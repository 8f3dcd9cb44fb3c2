#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class Tackle : public All, public Enemy {
  public:
    Tackle(double x, double y, double vx);
    void update() override;
    void draw() override;
    void onHit() override;
};
