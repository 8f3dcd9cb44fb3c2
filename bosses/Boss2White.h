// The white form of the second boss, in the third group's last room: it rests
// two seconds, takes aim at the wanderer and dashes straight at that spot until
// it arrives or strikes a wall. After 50 of its 75 hit points it is enraged and
// opens every dash with a ring of eight shots.
#pragma once

#include "bosses/Boss.h"
#include "world/All.h"
#include "world/Enemy.h"

class Boss2White : public Boss {
  public:
    Boss2White(double x, double y, double speed);
    void update() override;
    void draw() override;

    // Width and height of its box.
    static constexpr int kSize = 64;

    // The tile codes that stop the white form and its shots: only steel (8)
    // and breakable (2); it passes through every other tile.
    static bool stoppedBy(int code);

    // One frame of aiming or dashing, while active.
    void dashStep();
    // The ring of eight shots around the boss's centre.
    void fireRing();

    // False while resting; true while aiming and dashing.
    bool active = false;
    bool dashing = false;
    bool enraged = false;
    // Clock reading at the start of the current rest.
    int restStart;
    // Pixels per dash frame.
    double speed;
    double targetX = 0;
    double targetY = 0;
    // Unit vector of the current dash.
    double dirX = 0;
    double dirY = 0;

  private:
    // At 25 hit points left it is enraged.
    void wounded() override;
    // Back to resting from now.
    void endDash();
};

// One shot of the enraged ring: 16 x 16, waits for its delay, then flies
// straight until it meets a steel or breakable tile.
class Boss2WhiteShot : public All, public Enemy {
  public:
    Boss2WhiteShot(double x, double y, double vx, double vy, double angle, double delay);
    void update() override;
    void draw() override;
    void onHit() override;

    double vx;
    double vy;
    // Drawing angle, radians clockwise on screen from +x.
    double angle;
    // Seconds after creation before it moves.
    double delay;
    // Clock reading at creation.
    double spawnTime;
};
