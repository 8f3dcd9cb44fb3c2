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

    // Width and height of its body, the box that meets tiles.
    static constexpr int kSize = 32;
    // The hurt box: enemies touching it hurt. It is the body narrowed by
    // kHurtInset on each side; top and bottom are the body's.
    static constexpr int kHurtInset = 4;
    double hurtLeft() const { return x + kHurtInset; }
    double hurtRight() const { return x + (kSize - kHurtInset); }
    double hurtTop() const { return y; }
    double hurtBottom() const { return y + kSize; }

    // A shot leaves from (x + kShotOffset, y + kShotOffset) and flies level,
    // through the band from y + kShotOffset to y + kShotBandEnd.
    static constexpr int kShotOffset = 8;
    static constexpr int kShotBandEnd = kShotOffset + PlayerShot::kSize;
    double shotTop() const { return y + kShotOffset; }
    double shotBottom() const { return y + kShotBandEnd; }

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
