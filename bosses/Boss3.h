#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class Boss3 : public All, public Enemy {
  public:
    Boss3();
    void update() override;
    void draw() override;
    void onHit() override;
};
