#include "enemies/Beam_tank.h"

#include "app/Obj.h"
#include "assets/Graphic.h"
#include "enemies/Walking.h"
#include "platform/Platform.h"
#include "player/Player.h"

Beam_tank::Beam_tank(double x, double y, double vx) : vx(vx) {
    this->x = x;
    this->y = y;
    w = kSize;
    h = kSize;
}

void Beam_tank::update() {
    // The pause after a burst holds it still.
    if (pause.holds()) return;
    x += vx;
    if (hitsWall(x, y, static_cast<int>(w), static_cast<int>(h))) turnAround(x, vx);
    if (atLedge(x, y, w, h)) turnAround(x, vx);
    const double px = obj.currentPlayer->getX();
    const double py = obj.currentPlayer->getY();
    if (py - 16 < y && py + 16 > y) {
        // Level with it: fires sideways, but only at a player in front.
        if (vx < 0 && px < x) {
            fireBurst(x - 16, y + 8, -2.0, true);
            pause.restPose = true;
        } else if (vx > 0 && px > x) {
            fireBurst(x + 32, y + 8, 2.0, true);
            pause.restPose = true;
        }
    } else if (px - 16 < x && px + 16 > x && py < y) {
        // Above it, whichever way it faces: straight up from its middle.
        fireBurst(x + 8, y - 16, -2.0, false);
        pause.restPose = false;
        pause.firstSecond = true;
    }
}

void Beam_tank::fireBurst(double x, double y, double speed, bool horizontal) {
    pause.fire(x, y, speed, horizontal);
}

void Beam_tank::draw() {
    // The firing pose shows only after an upward burst, changing after a second.
    const Graphic& graphic = *obj.services.graphic;
    int picture = graphic.beamTank[0];
    if (pause.posing()) picture = graphic.beamTank[pause.firstSecond ? 2 : 1];
    drawFacing(picture, x, y, vx);
}

void Beam_tank::onHit() {
    if (--hitPoints == 0) delete this;
}
