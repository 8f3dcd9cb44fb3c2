// What the four bosses share: their hit points, the red flash of a hit and the
// last hit, which wins the room.
#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class Boss : public All, public Enemy {
  public:
    // A shot strikes: one hit point less and the red flash; the last one ends
    // the room (exit code 5) and the boss is gone.
    void onHit() override;

    int hitPoints;
    // A shot struck since the start of this frame's update (which clears it):
    // the boss is drawn tinted red.
    bool flash = false;

  protected:
    explicit Boss(int hitPoints) : hitPoints(hitPoints) {}
    // What a boss does on a hit besides losing the point, before the last-hit check.
    virtual void wounded() {}
    // The boss's picture at its place, tinted red while it flashes.
    void drawBody(int picture) const;
};
