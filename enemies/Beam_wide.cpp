#include "enemies/Beam_wide.h"

#include <cmath>

#include "app/Obj.h"
#include "assets/Graphic.h"
#include "enemies/Walking.h"
#include "platform/Platform.h"
#include "player/Player.h"
#include "world/Geometry.h"

// Angle between neighbouring beams of a fan, about 30 degrees.
constexpr double kFanStep = 0.5233333333333334;

Beam_wide::Beam_wide(double x, double y, double vx) : vx(vx) {
    this->x = x;
    this->y = y;
    w = kSize;
    h = kSize;
}

void Beam_wide::update() {
    // Still for two seconds after a fan; the frame that ends the pause does
    // nothing else.
    if (firing) {
        if (nowMilliseconds() - fireTime >= 2000) firing = false;
        return;
    }
    x += vx;
    if (hitsWall(x, y, static_cast<int>(w), static_cast<int>(h), true)) turnAround(x, vx);
    // Fires at a player within 160 pixels (corner to corner) in front of it.
    const double px = obj.currentPlayer->getX();
    const double py = obj.currentPlayer->getY();
    const double d = std::sqrt(std::pow(px - x, 2) + std::pow(py - y, 2));
    if (d < 160) {
        if (vx < 0 && px < x)
            fireFan(x - 16, y + 8);
        else if (vx > 0 && px > x)
            fireFan(x + 32, y + 8);
    }
}

void Beam_wide::fireFan(double x0, double y0) {
    // Five waves of five beams, each wave leaving 100 ms after the one before,
    // spread over 120 degrees around the facing direction.
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            const double a = vx < 0 ? (j + 4) * kFanStep : (j - 2) * kFanStep;
            new WideBeam(x0, y0, 2 * std::cos(a), 2 * std::sin(a), a, 0.1 * i);
        }
    }
    fireTime = nowMilliseconds();
    firing = true;
}

void Beam_wide::draw() {
    drawFacing(obj.services.graphic->beamWide[clockFrame(5, 2)], x, y, vx);
}

void Beam_wide::onHit() {
    if (--hitPoints == 0) delete this;
}

WideBeam::WideBeam(double x, double y, double vx, double vy, double angle, double delay)
    : vx(vx), vy(vy), angle(angle), delay(delay), spawnTime(nowMilliseconds()) {
    this->x = x;
    this->y = y;
    w = 16;
    h = 16;
}

void WideBeam::update() {
    if (nowMilliseconds() - spawnTime > delay * 1000) {
        x += vx;
        y += vy;
    }
    // The wall test runs also while the beam still waits.
    if (hitsWall(x, y, static_cast<int>(w), static_cast<int>(h)) ||
        leftGridForGood(x, y, w, h, vx, vy))
        delete this;
}

void WideBeam::draw() {
    // The stored beam points left; mirrored it points along +x, and the turn by
    // angle lays it along the flight.
    drawImageRotated(screenX(x + w / 2), screenY(y + h / 2), 1.0, angle,
                     obj.services.graphic->beam[0], 1, 1);
}

// Player shots are spent on it without effect.
void WideBeam::onHit() {}
