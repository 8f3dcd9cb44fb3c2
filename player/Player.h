// The wanderer the user steers: runs, jumps, shoots, is hurt by enemies and
// spikes, drives the view and walks through doors.
#pragma once

#include "player/PlayerShot.h"
#include "world/All.h"

class Player : public All {
  public:
    // Sets the start and becomes the current player.
    Player(double x, double y, bool facingRight);
    void update() override;
    void draw() override;

    double getX() const { return x; }
    double getY() const { return y; }

    // The hurt box: enemies touching it hurt. It is the 32 x 32 body narrowed
    // by 4 pixels on each side; top and bottom are the body's.
    double hurtLeft() const { return x + 4; }
    double hurtRight() const { return x + 28; }
    double hurtTop() const { return y; }
    double hurtBottom() const { return y + 32; }

    // A shot leaves from (x + kShotOffset, y + kShotOffset) and flies level,
    // through the band from shotTop() to shotBottom().
    static constexpr int kShotOffset = 8;
    double shotTop() const { return y + kShotOffset; }
    double shotBottom() const { return y + (kShotOffset + PlayerShot::kSize); }

    double x;
    double y;
    double vx = 0;
    double vy = 0;
    bool facingRight;
    bool slowed = false;
    int drawCount = 0;
    // 13: on the ground; 1-12: a jump still driven while Z is held; 0: no drive.
    int jumpTimer = 0;
    int prevJumpTimer = 13;
    int shotCooldown = 0;
    int invincible = 0;
};
