// A small wheel whose top-left corner circles a fixed centre at a constant
// angular speed; with radius and speed 0 it stands still. One shot destroys it.
#pragma once

#include "world/All.h"
#include "world/Enemy.h"

class Wheel : public All, public Enemy {
  public:
    Wheel(double centerX, double centerY, double radius, double angle, double angularSpeed);
    void update() override;
    void draw() override;
    void onHit() override;

    // Width and height of its box.
    static constexpr int kSize = 21;

    double centerX;
    double centerY;
    double radius;
    double angle; // never wrapped
    double angularSpeed;
    int hitPoints = 1;
    int frameCount = 0;
};
