#include "enemies/Flying_wheel.h"

#include <cmath>

#include "app/Obj.h"
#include "assets/Graphic.h"
#include "enemies/Walking.h"
#include "platform/Platform.h"
#include "player/Player.h"
#include "stages/Stage.h"
#include "world/Geometry.h"

Flying_wheel::Flying_wheel(double x, double y, double speed) : speed(speed) {
    this->x = x;
    this->y = y;
    w = kSize;
    h = kSize;
}

void Flying_wheel::update() {
    if (active) {
        dashStep();
    } else if (waiting) {
        // The first aim comes in the frame after the two seconds are up.
        if (nowMilliseconds() - waitStartTime >= 2000) active = true;
    } else {
        // Wakes when its top-left corner lies in the view, edges included.
        const Stage& stage = *obj.currentStage;
        if (stage.viewX <= x && x <= stage.viewX + 640 && stage.viewY <= y &&
            y <= stage.viewY + 480) {
            waiting = true;
            waitStartTime = nowMilliseconds();
        }
    }
}

void Flying_wheel::dashStep() {
    if (!aimed) {
        targetX = obj.currentPlayer->getX();
        targetY = obj.currentPlayer->getY();
        const double d = std::sqrt((targetX - x) * (targetX - x) + (targetY - y) * (targetY - y));
        if (d == 0) {
            // Already on the spot: there is no direction to dash in, so the cycle
            // ends here and the wheel goes back to sleep where it is.
            active = false;
            waiting = false;
            return;
        }
        dirX = (targetX - x) / d;
        dirY = (targetY - y) / d;
        aimed = true;
        return;
    }
    x += dirX * speed;
    y += dirY * speed;
    if ((x - targetX) * (x - targetX) + (y - targetY) * (y - targetY) < 10) {
        aimed = false;
        active = false;
        waiting = false;
    }
    // Also in the frame of an arrival: a wall puts it back where it was.
    if (hitsWall(x, y, static_cast<int>(w), static_cast<int>(h))) {
        x -= dirX * speed;
        y -= dirY * speed;
        aimed = false;
        active = false;
        waiting = false;
    }
}

void Flying_wheel::draw() {
    drawImage(screenX(x), screenY(y), obj.services.graphic->flyingWheel[clockFrame(5, 2)], 1);
}

// Shots that strike it at rest or while it waits are spent without effect.
void Flying_wheel::onHit() {
    if (aimed) delete this;
}
