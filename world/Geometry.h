// Where a world point lands on the screen, and when two boxes touch. Every
// object's draw and every contact test in the game goes through these.
#pragma once

#include "app/Obj.h"
#include "stages/Stage.h"

// Screen position of a world point: the running stage's view subtracted, then
// truncated toward zero (a point 0.7 pixels left of the view's edge lands on
// column 0, like one 0.7 pixels right of it). With no stage running the view
// stands at the origin.
inline int screenX(double px) {
    const Stage* stage = obj.currentStage;
    return static_cast<int>(px - (stage != nullptr ? stage->viewX : 0.0));
}
inline int screenY(double py) {
    const Stage* stage = obj.currentStage;
    return static_cast<int>(py - (stage != nullptr ? stage->viewY : 0.0));
}

// Two boxes overlap when each starts before the other ends, on both axes, all
// four comparisons strict: boxes that only share an edge or a corner do not.
inline bool overlaps(double ax, double ay, double aw, double ah, double bx, double by, double bw,
                     double bh) {
    return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}
