#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class SwordMan : public All, public Enemy {
  public:
    SwordMan(double x, double y, double vx);
    void update() override;
    void draw() override;
    void onHit() override;
};
