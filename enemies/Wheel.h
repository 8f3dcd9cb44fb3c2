#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class Wheel : public All, public Enemy {
  public:
    Wheel(double centerX, double centerY, double radius, double angle, double angularSpeed);
    void update() override;
    void draw() override;
    void onHit() override;
};
