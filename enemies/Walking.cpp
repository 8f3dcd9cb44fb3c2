/*
 * Turns box positions into tile queries on the current map, so walkers can move first and then
 * correct themselves; without a map the probes report false.
 */
#include "enemies/Walking.h"

#include <cmath>

#include "app/Obj.h"
#include "platform/Platform.h"
#include "world/Geometry.h"
#include "world/Map.h"

bool hitsWall(double x, double y, int w, int h, bool barrierSolid) {
    const Map* map = obj.currentMap;
    if (map == nullptr) return false;
    bool flags[kTileCodes];
    map->queryTiles(flags, x, y, w, h);
    return anySolid(flags) || (barrierSolid && flags[TILE_BARRIER]);
}

void turnAround(double& x, double& vx) {
    // Walking left from 64 to 62 gives trunc(2.9375) = 2, so x returns to 64. Both snaps need the
    // old sign, so vx flips last.
    if (vx < 0) x = 32 * static_cast<int>(x / 32 + 1);
    if (vx > 0) x = 32 * static_cast<int>(x / 32);
    vx = -vx;
}

bool atLedge(double x, double y, double w, double h) {
    const Map* map = obj.currentMap;
    if (map == nullptr) return false;
    bool flags[kTileCodes];
    map->queryTiles(flags, x, y + h + 1, static_cast<int>(w), 0);
    return flags[TILE_EMPTY];
}

void drawFacing(int picture, double x, double y, double vx) {
    if (vx >= 0)
        drawImageMirrored(screenX(x), screenY(y), picture, 1);
    else
        drawImage(screenX(x), screenY(y), picture, 1);
}

int clockFrame(double rate, int frames) {
    // For example, at 1300 ms with rate 5 and 4 frames, floor(6.5) = 6 and 6 % 4 selects step 2.
    return static_cast<int>(std::floor(nowMilliseconds() * 0.001 * rate)) % frames;
}

bool leftGridForGood(double x, double y, double w, double h, double vx, double vy) {
    const Map* map = obj.currentMap;
    if (map == nullptr) return false;
    return map->leftForGood(x, y, w, h, vx, vy);
}
