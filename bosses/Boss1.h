#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class Boss1 : public All, public Enemy {
  public:
    Boss1();
    void update() override;
    void draw() override;
    void onHit() override;
};
