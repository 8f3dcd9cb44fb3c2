#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class Oni : public All, public Enemy {
  public:
    Oni(double x, double y, double vx);
    void update() override;
    void draw() override;
    void onHit() override;
};
