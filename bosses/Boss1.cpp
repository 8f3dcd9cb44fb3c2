#include "bosses/Boss1.h"

#include <cstdlib>

#include "app/Obj.h"
#include "assets/Graphic.h"
#include "platform/Platform.h"
#include "player/Player.h"
#include "stages/Stage.h"
#include "world/Geometry.h"

namespace {

// The room is fixed: walls at x = 32 and x = 608, floor at y = 608. The boss
// never asks the tile map.
constexpr double kLeftWall = 32;
constexpr double kRightWall = 608;
constexpr double kFloor = 608;

} // namespace

Boss1::Boss1() : Boss(100) {
    x = 512;
    y = 0;
    w = 64;
    h = 64;
}

void Boss1::update() {
    flash = false;

    if (tick < 0) {
        // Dropping in from the ceiling onto the floor.
        vy += 0.1;
        pose = 0;
    } else {
        const int t = tick % 960;
        if (t < 480) {
            // Three hops, one every 160 frames.
            const int u = tick % 160;
            if (u < 20) {
                pose = 1;
            } else if (u == 20) {
                // From the boss's centre to the wanderer's centre in the 80
                // frames a hop of speed 8 under gravity 0.2 stays in the air,
                // so the boss comes down where the wanderer stood.
                vy = -8;
                vx = (obj.currentPlayer->x - x - 16) / 80;
                pose = 0;
            } else {
                vy += 0.2;
            }
        } else if (t < 640) {
            // The slow rise.
            vy -= 0.025;
            pose = 2;
        } else if (t < 720) {
            // The fall back to the floor.
            vy += 0.2;
            pose = 0;
        } else if (tick % 15 == 0) {
            // The rock rain: a rock every 15 frames, 16 in all. The spin is
            // drawn before the place.
            const double spin = (std::rand() % 2 != 0) ? 0.04 : -0.04;
            const int place = std::rand() % 544;
            new Rock(32 + place, 0, spin);
        }
    }

    // The walls stop the sideways drift; landing on the floor stops all motion.
    if (x + vx < kLeftWall) {
        x = kLeftWall;
        vx = 0;
    }
    if (x + vx + w > kRightWall) {
        x = kRightWall - w;
        vx = 0;
    }
    if (y + vy + h > kFloor) {
        y = kFloor - h;
        vx = 0;
        vy = 0;
    }
    x += vx;
    y += vy;

    tick += 1;
}

void Boss1::draw() {
    drawBody(obj.services.graphic->boss1[pose]);
}

Rock::Rock(double x, double y, double spin) : spin(spin) {
    this->x = x;
    this->y = y;
    w = 32;
    h = 32;
}

void Rock::update() {
    vy += 0.1;
    if (vy > 16) vy = 16;
    y += vy;
    angle += spin;
    // Below the room (which is also below the map): gone.
    if (y >= 640) delete this;
}

void Rock::draw() {
    drawImageRotated(screenX(x + 16), screenY(y + 16), 1.0, angle, obj.services.graphic->rock, 1,
                     0);
}

void Rock::onHit() {
    // One shot breaks a rock.
    delete this;
}
