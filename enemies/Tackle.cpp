#include "enemies/Tackle.h"

#include "app/Obj.h"
#include "assets/Graphic.h"
#include "enemies/Walking.h"

Tackle::Tackle(double x, double y, double vx) : vx(vx) {
    this->x = x;
    this->y = y;
    w = kSize;
    h = kSize;
}

void Tackle::update() {
    x += vx;
    if (hitsWall(x, y, static_cast<int>(w), static_cast<int>(h))) turnAround(x, vx);
    // The ledge probe looks under the box the wall turn left; finding both a wall
    // and a ledge in one update turns it twice.
    if (atLedge(x, y, w, h)) turnAround(x, vx);
}

void Tackle::draw() {
    drawFacing(obj.services.graphic->tackle[clockFrame(10, 4)], x, y, vx);
}

void Tackle::onHit() {
    if (--hitPoints == 0) delete this;
}
