// The test world with what the player tests share: rooms with a floor, a
// stand-in enemy that counts the shots it takes, and a step of one frame's
// updates with chosen keys held.
#pragma once

#include <string>
#include <vector>

#include "player/Player.h"
#include "player/PlayerShot.h"
#include "support/TestWorld.h"
#include "world/Enemy.h"

// A box that hurts on contact and counts the shots that strike it; it may
// delete itself when struck.
class Target : public All, public Enemy {
  public:
    Target(double x, double y, double w, double h, bool diesWhenHit = false)
        : diesWhenHit(diesWhenHit) {
        this->x = x;
        this->y = y;
        this->w = w;
        this->h = h;
    }
    void onHit() override {
        ++hits;
        if (diesWhenHit) delete this;
    }
    int hits = 0;
    bool diesWhenHit;
};

class PlayerWorld : public testworld::World {
  protected:
    // A room of the given size filled with one code, with a floor of code 1 in
    // its last row.
    static std::vector<std::string> room(int columns, int rows, char fill = '0') {
        std::vector<std::string> lines(rows - 1, std::string(columns, fill));
        lines.push_back(std::string(columns, '1'));
        return lines;
    }
    // One frame's update walk with exactly these keys held.
    void step(std::initializer_list<int> keys = {}) {
        holdKeys(keys);
        stage->updateWalk();
    }
    // Silences the player's sounds so that a test sees only its own plays.
    void silence() {
        const Sound& sound = *obj.services.sound;
        for (int handle : {sound.playerJump, sound.playerLand, sound.playerShoot,
                           sound.playerDamaged, sound.explode}) {
            stopSound(handle);
        }
    }
};
