// Where a world point lands on the screen, and when two boxes touch. Every
// object's draw and every contact test in the game goes through these.
#pragma once

#include "app/Obj.h"
#include "world/World.h"

// Half a turn in radians, for the angles of shots and the swings of bosses and
// wheels.
constexpr double kPi = 3.141592653589793;

// A world coordinate (or a distance) as a whole number: truncated toward zero,
// and held within 2^30 either way. Nothing the game does reaches that far, but
// on a map with an open edge a drip or a sonic boom flies on for as long as the
// segment runs, and after about 65,000 frames a drip passes what an int holds.
// Held there, it still lies far beyond every screen and every map, with room
// left to add a picture's size without overflow.
inline int wholeCoordinate(double v) {
    constexpr double kLimit = 1 << 30;
    if (v >= kLimit) return 1 << 30;
    if (v <= -kLimit) return -(1 << 30);
    if (v != v) return 0; // not a number
    return static_cast<int>(v);
}

// Screen position of a world point: the current stage's view subtracted, then
// truncated toward zero (a point 0.7 pixels left of the view's edge lands on
// column 0, like one 0.7 pixels right of it). With no stage the view stands at
// the origin.
inline int screenX(double px) {
    const World* world = obj.currentWorld;
    return wholeCoordinate(px - (world != nullptr ? world->viewX : 0.0));
}
inline int screenY(double py) {
    const World* world = obj.currentWorld;
    return wholeCoordinate(py - (world != nullptr ? world->viewY : 0.0));
}

// Two boxes overlap when each starts before the other ends, on both axes, all
// four comparisons strict: boxes that only share an edge or a corner do not.
inline bool overlaps(double ax, double ay, double aw, double ah, double bx, double by, double bw,
                     double bh) {
    return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}
