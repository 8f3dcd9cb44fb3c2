// The test world with the helpers the enemy tests share: a player placed by
// hand (never updated, so it stays put), a look-up of live enemies by kind and a
// clock set to a chosen step of a repeating cycle.
#pragma once

#include <algorithm>
#include <vector>

#include "player/Player.h"
#include "support/TestWorld.h"
#include "world/Enemy.h"

// Every live enemy of kind T, in address order.
template <class T> std::vector<T*> live() {
    std::vector<T*> found;
    for (Enemy* e : obj.enemyRegistry)
        if (T* t = dynamic_cast<T*>(e)) found.push_back(t);
    return found;
}

class EnemyWorld : public testworld::World {
  protected:
    Player* placePlayer(double x, double y) { return new Player(x, y, true); }

    // Moves the fixed clock forward to the next moment that lies offset
    // milliseconds into a cycle of the given period.
    void advanceIntoCycle(int period, int offset) {
        const int now = nowMilliseconds();
        headless::advanceClock(((offset - now % period) % period + period) % period);
    }
};
