// The boss of the second group's last room: a 64 x 64 flyer that follows a
// scripted 1620-frame flight of eased glides, twice sweeping across the arena
// dropping shots and three times diving at the wanderer. It takes 50 shots.
#pragma once

#include "bosses/Boss.h"
#include "world/All.h"
#include "world/Enemy.h"

class Boss2 : public Boss {
  public:
    Boss2();
    void update() override;
    void draw() override;

    // Width and height of its box.
    static constexpr int kSize = 64;
    // The heights its glides to fixed points span, box included: from
    // pathTop() to pathBottom(). A dive goes wherever the wanderer stands.
    static double pathTop();
    static double pathBottom();

    // Frame of the flight pattern, 0 to 1619.
    int tick = 0;
    // Picture boss2black[pose] drawn.
    int pose = 0;
    // Frames run of the current glide, and its length.
    int step = 0;
    int duration = 0;
    double startX = 0;
    double startY = 0;
    double targetX = 0;
    double targetY = 0;

  private:
    // Starts a glide from where the boss stands now.
    void startGlide(double toX, double toY, int frames, int newPose);
};

// A shot the boss drops: 16 x 16, flies straight at a fixed angle and speed and
// vanishes once it is off screen. Shots of the wanderer pass through it.
class EnemyShot : public All, public Enemy {
  public:
    // The shot's centre starts at (centerX, centerY).
    EnemyShot(double centerX, double centerY, double angle, double speed);
    void update() override;
    void draw() override;
    void onHit() override;

    // Radians, clockwise on screen from +x.
    double angle;
    double speed;
};
