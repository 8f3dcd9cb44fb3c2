#include "bosses/Boss2White.h"

#include <cmath>

#include "app/Obj.h"
#include "assets/Graphic.h"
#include "platform/Platform.h"
#include "player/Player.h"
#include "stages/Stage.h"
#include "world/Geometry.h"
#include "world/Map.h"

namespace {

// The white form and its shots pass through every tile but the steel (8) and
// breakable (2) ones.
bool meetsWall(double x, double y, double w, double h) {
    bool flags[kTileCodes];
    obj.currentMap->queryTiles(flags, x, y, static_cast<int>(w), static_cast<int>(h));
    for (int code = 0; code < kTileCodes; ++code) {
        if (flags[code] && Boss2White::stoppedBy(code)) return true;
    }
    return false;
}

} // namespace

bool Boss2White::stoppedBy(int code) {
    return code == TILE_BREAKABLE || code == TILE_STEEL;
}

Boss2White::Boss2White(double x, double y, double speed)
    : Boss(75), restStart(nowMilliseconds()), speed(speed) {
    this->x = x;
    this->y = y;
    w = kSize;
    h = kSize;
}

void Boss2White::update() {
    flash = false;
    if (!active) {
        // Resting; the frame that ends the rest does nothing else.
        if (nowMilliseconds() - restStart >= 2000) active = true;
        return;
    }
    dashStep();
}

void Boss2White::endDash() {
    restStart = nowMilliseconds();
    dashing = false;
    active = false;
}

void Boss2White::dashStep() {
    if (!dashing) {
        // Aiming: head the boss's centre for the middle of the wanderer's top
        // edge as it is now. The boss does not move in this frame.
        const Player& player = *obj.currentPlayer;
        targetX = player.x - 16;
        targetY = player.y - 32;
        const double d = std::sqrt((targetX - x) * (targetX - x) + (targetY - y) * (targetY - y));
        if (d > 0) {
            dirX = (targetX - x) / d;
            dirY = (targetY - y) / d;
        } else {
            // Already on the spot: a dash that stands still, and so arrives
            // in its first frame.
            dirX = 0;
            dirY = 0;
        }
        if (enraged) fireRing();
        dashing = true;
        return;
    }

    x += dirX * speed;
    y += dirY * speed;
    // Within about 3.16 pixels of the target: arrived.
    if ((x - targetX) * (x - targetX) + (y - targetY) * (y - targetY) < 10.0) endDash();
    // Into a wall: take this frame's step back and rest.
    if (meetsWall(x, y, w, h)) {
        x -= dirX * speed;
        y -= dirY * speed;
        endDash();
    }
}

void Boss2White::fireRing() {
    const double cx = x + w * 0.5;
    const double cy = y + h * 0.5;
    for (int i = 0; i < 8; ++i) {
        // Steps of 0.785 radians, a shade under an eighth of a turn.
        const double a = i * 0.785;
        new Boss2WhiteShot(cx + 32 * std::cos(a), cy + 32 * std::sin(a), 2 * std::cos(a),
                           2 * std::sin(a), a, 0.0);
    }
}

void Boss2White::draw() {
    // Five pictures a second on the clock: nine calm ones, eight enraged ones.
    const int n = static_cast<int>(std::floor(nowMilliseconds() * 0.001 * 5.0));
    const Graphic& graphic = *obj.services.graphic;
    const int picture = enraged ? graphic.boss2white[9 + n % 8] : graphic.boss2white[n % 9];
    drawBody(picture);
}

void Boss2White::wounded() {
    if (hitPoints == 25) enraged = true;
}

Boss2WhiteShot::Boss2WhiteShot(double x, double y, double vx, double vy, double angle, double delay)
    : vx(vx), vy(vy), angle(angle), delay(delay), spawnTime(nowMilliseconds()) {
    this->x = x;
    this->y = y;
    w = 16;
    h = 16;
}

void Boss2WhiteShot::update() {
    if (nowMilliseconds() - spawnTime > delay * 1000) {
        x += vx;
        y += vy;
    }
    const Map& map = *obj.currentMap;
    // Off the map grid there is nothing left to stop it: remove it once its
    // box lies wholly outside.
    if (map.outsideGrid(x, y, w, h) || meetsWall(x, y, w, h)) delete this;
}

void Boss2WhiteShot::draw() {
    // (x, y) is both the box's top-left corner and the picture's centre.
    drawImageRotated(screenX(x), screenY(y), 1.0, angle, obj.services.graphic->beam[3], 1, 1);
}

void Boss2WhiteShot::onHit() {
    // The wanderer's shot is spent; this one flies on.
}
