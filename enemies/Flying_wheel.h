#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class Flying_wheel : public All, public Enemy {
  public:
    Flying_wheel(double x, double y, double speed);
    void update() override;
    void draw() override;
    void onHit() override;
};
