#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class Boss2White : public All, public Enemy {
  public:
    Boss2White(double x, double y, double speed);
    void update() override;
    void draw() override;
    void onHit() override;
};
