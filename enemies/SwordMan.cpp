#include "enemies/SwordMan.h"

#include <cmath>

#include "app/Obj.h"
#include "assets/Graphic.h"
#include "enemies/Walking.h"
#include "platform/Platform.h"
#include "player/Player.h"

SwordMan::SwordMan(double x, double y, double vx) : vx(vx) {
    this->x = x;
    this->y = y;
    w = kSize;
    h = kSize;
}

void SwordMan::update() {
    // Frozen after a throw: nothing else happens until four seconds have passed.
    if (coolingDown) {
        if (nowMilliseconds() - shotTime >= 4000) coolingDown = false;
        return;
    }
    // Walks on, also in the air during a jump, and turns only at walls (the
    // barrier code 9 included); it has no ledge probe.
    if (!returning && !landed) {
        x += vx;
        if (hitsWall(x, y, static_cast<int>(w), static_cast<int>(h), true)) turnAround(x, vx);
    }
    const double playerX = obj.currentPlayer->getX();
    if (std::fabs(playerX - x) < 32 && !jumping && !returning && !landed) {
        baseY = y;
        vy = -9;
        jumpStartTime = nowMilliseconds();
        jumping = true;
    }
    if (jumping) jumpStep();
    if (landed && nowMilliseconds() - landTime >= 1000) {
        landed = false;
        returning = true;
    }
    // Climbs straight back to the height it jumped from, through any tiles.
    if (returning) {
        if (y > baseY)
            y -= 1;
        else
            returning = false;
    }
    // Throws only towards a far player on the side it walks towards; the blade's
    // 96-pixel height is centred on its body.
    if (std::fabs(playerX - x) > 320) {
        bool threw = false;
        if (vx < 0 && playerX < x) {
            new SonicBoom(x - 32, y - 32, -2);
            threw = true;
        } else if (vx > 0 && playerX > x) {
            new SonicBoom(x + 32, y - 32, 2);
            threw = true;
        }
        if (threw) {
            shotTime = nowMilliseconds();
            coolingDown = true;
        }
    }
}

void SwordMan::jumpStep() {
    y += vy;
    vy += 1;
    // A ceiling pushes it down under the tile; its speed is kept, so it stays
    // pressed there until gravity turns it downward.
    if (hitsWall(x, y - 1, static_cast<int>(w), 0)) y = 32 * static_cast<int>(y / 32 + 1);
    if (hitsWall(x, y, static_cast<int>(w), static_cast<int>(h))) {
        y = 32 * static_cast<int>(y / 32);
        jumping = false;
        landed = true;
        landTime = nowMilliseconds();
    }
}

void SwordMan::draw() {
    const Graphic& graphic = *obj.services.graphic;
    int picture;
    if (coolingDown || landed)
        picture = graphic.swordMan[3];
    else if (nowMilliseconds() - jumpStartTime <= 200)
        picture = graphic.swordMan[2];
    else
        picture = graphic.swordMan[clockFrame(5, 2)];
    drawFacing(picture, x, y, vx);
}

void SwordMan::onHit() {
    if (--hitPoints == 0) delete this;
}

SonicBoom::SonicBoom(double x, double y, double vx) : vx(vx) {
    this->x = x;
    this->y = y;
    w = 16;
    h = 96;
}

void SonicBoom::update() {
    x += vx;
    // Only the solid set stops it: a boom that flies out of the grid flies on
    // until the stage's clean-up.
    if (hitsWall(x, y, static_cast<int>(w), static_cast<int>(h))) delete this;
}

void SonicBoom::draw() {
    drawFacing(obj.services.graphic->sonicBoom, x, y, vx);
}

// Player shots are spent on it without effect.
void SonicBoom::onHit() {}
