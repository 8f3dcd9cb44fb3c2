// Second base of every enemy, boss and enemy projectile: a box that the player
// and the player's shots test against, and the reaction to a shot.
#pragma once

class Enemy {
  public:
    // Joins the enemy registry. The derived constructor sets the box.
    Enemy();
    virtual ~Enemy();
    virtual void onHit() = 0;

    Enemy(const Enemy&) = delete;
    Enemy& operator=(const Enemy&) = delete;

    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
};
