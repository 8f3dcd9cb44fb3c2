// The test world with the helpers the enemy tests share: a player placed by
// hand (never updated, so it stays put), the look-up of live objects by kind and a
// clock set to a chosen step of a repeating cycle.
#pragma once

#include <algorithm>
#include <vector>

#include "player/Player.h"
#include "support/Alive.h"
#include "support/TestWorld.h"
#include "world/Enemy.h"

using testworld::alive;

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
