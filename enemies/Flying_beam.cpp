#include "enemies/Flying_beam.h"

#include "app/Obj.h"
#include "assets/Graphic.h"
#include "enemies/Walking.h"
#include "platform/Platform.h"
#include "player/Player.h"
#include "world/Geometry.h"

Flying_beam::Flying_beam(double x, double y, double vx) : vx(vx) {
    this->x = x;
    this->y = y;
    w = kSize;
    h = kSize;
}

void Flying_beam::update() {
    // The pause after a burst holds it still.
    if (pause.holds()) return;
    x += vx;
    if (hitsWall(x, y, static_cast<int>(w), static_cast<int>(h), true)) turnAround(x, vx);
    const double px = obj.currentPlayer->getX();
    const double py = obj.currentPlayer->getY();
    if (py - 16 < y && py + 16 > y) {
        // Level with it: fires sideways, but only at a player in front.
        if (vx < 0 && px < x) {
            fireBurst(x - 16, y + 8, -2.0, true);
            pause.firstSecond = true;
            pause.restPose = false;
        } else if (vx > 0 && px > x) {
            fireBurst(x + 32, y + 8, 2.0, true);
            pause.firstSecond = true;
            pause.restPose = false;
        }
    } else if (px - 16 < x && px + 16 > x && py > y) {
        // Below it, whichever way it faces: straight down from its middle.
        fireBurst(x + 8, y + 32, 2.0, false);
        pause.firstSecond = false;
    }
}

void Flying_beam::fireBurst(double x, double y, double speed, bool horizontal) {
    pause.fire(x, y, speed, horizontal);
}

void Flying_beam::draw() {
    // The firing pose shows only after a sideways burst, changing after a second.
    const Graphic& graphic = *obj.services.graphic;
    int picture = graphic.flyingBeam[2];
    if (pause.posing()) picture = graphic.flyingBeam[pause.firstSecond ? 0 : 1];
    drawFacing(picture, x, y, vx);
}

void Flying_beam::onHit() {
    if (--hitPoints == 0) delete this;
}

void Beam::burst(double x, double y, double speed, bool horizontal) {
    for (int i = 0; i < 5; ++i)
        new Beam(x, y, speed, horizontal, 0.1 * i);
}

Beam::Beam(double x, double y, double speed, bool horizontal, double delay)
    : speed(speed), delay(delay), spawnTime(nowMilliseconds()), horizontal(horizontal) {
    this->x = x;
    this->y = y;
    w = 16;
    h = 16;
}

void Beam::update() {
    if (nowMilliseconds() - spawnTime > delay * 1000) {
        if (horizontal)
            x += speed;
        else
            y += speed;
    }
    // The wall test runs also while the beam still waits.
    if (hitsWall(x, y, static_cast<int>(w), static_cast<int>(h)) ||
        leftGridForGood(x, y, w, h, horizontal ? speed : 0, horizontal ? 0 : speed))
        delete this;
}

void Beam::draw() {
    const int picture = obj.services.graphic->beam[0];
    if (horizontal) {
        drawFacing(picture, x, y, speed);
    } else {
        // Turned upright about its centre; 1.57 rather than an exact right angle.
        drawImageRotated(screenX(x + w / 2), screenY(y + h / 2), 1.0, speed < 0 ? 1.57 : -1.57,
                         picture, 1, 0);
    }
}

// Player shots are spent on it without effect.
void Beam::onHit() {}
