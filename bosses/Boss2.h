#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class Boss2 : public All, public Enemy {
  public:
    Boss2();
    void update() override;
    void draw() override;
    void onHit() override;
};
