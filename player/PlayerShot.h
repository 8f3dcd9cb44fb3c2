// The wanderer's bolt: 16 x 16, flies 16 pixels a frame until it meets a solid
// tile (breaking code-2 blocks) or strikes an enemy.
#pragma once

#include "world/All.h"

class PlayerShot : public All {
  public:
    PlayerShot(double x, double y, bool facingRight);
    ~PlayerShot() override;

    // Width and height of its box.
    static constexpr int kSize = 16;
    void update() override;
    void draw() override;

    double x;
    double y;
    bool facingRight;
};
