#include "enemies/Oni.h"

#include "app/Obj.h"
#include "assets/Graphic.h"
#include "enemies/Walking.h"
#include "platform/Platform.h"
#include "world/Geometry.h"

namespace {

// Step of the reach cycle, from the clock: a new one every 200 ms.
int reachPhase() {
    return clockFrame(5, 4);
}

// Left edge of the body column, from the box of the given phase.
double bodyLeft(double x, int phase) {
    return phase == 0 ? x + Oni::kBodyOffset : x;
}

} // namespace

Oni::Oni(double x, double y, double vx) : vx(vx), anchorX(x) {
    this->x = x;
    this->y = y;
    w = 32;
    h = kHeight;
}

void Oni::update() {
    anchorX += vx;
    const int phase = reachPhase();
    // Phase 0 reaches left over the picture's front half, phase 2 right beyond
    // the picture; phases 1 and 3 are the body column alone.
    x = phase == 0 ? anchorX : anchorX + kBodyOffset;
    w = (phase == 0 || phase == 2) ? 48 : kBodyWidth;
    // Only the body column meets walls and ledges. A turn snaps x for the rest of
    // this frame; the next update places the box from anchorX again.
    if (hitsWall(bodyLeft(x, phase), y, kBodyWidth, static_cast<int>(h))) turnAround(x, vx);
    if (atLedge(bodyLeft(x, phase), y, kBodyWidth, h)) turnAround(x, vx);
}

void Oni::draw() {
    const int phase = reachPhase();
    const double left = phase == 0 ? x : x - 32;
    drawImage(screenX(left), screenY(y), obj.services.graphic->oni[phase], 1);
}

void Oni::onHit() {
    if (--hitPoints == 0) delete this;
}
