#include "player/PlayerShot.h"

#include "app/Obj.h"
#include "assets/Graphic.h"
#include "platform/Platform.h"
#include "world/Enemy.h"
#include "world/Geometry.h"
#include "world/Map.h"

PlayerShot::PlayerShot(double x, double y, bool facingRight)
    : x(x), y(y), facingRight(facingRight) {
    obj.shotRegistry.insert(this);
}

PlayerShot::~PlayerShot() {
    obj.shotRegistry.erase(this);
}

void PlayerShot::update() {
    // One box width per frame, so no wall is thin enough to skip.
    x += facingRight ? kSize : -kSize;

    // Tiles first: a shot inside a solid tile breaks what breaks and is spent,
    // even if an enemy stands there too.
    bool flags[kTileCodes];
    Map& map = *obj.currentMap;
    map.queryTiles(flags, x, y, kSize, kSize);
    if (anySolid(flags)) {
        map.breakBlocks(x, y, kSize, kSize);
        delete this;
        return;
    }

    // Then the enemy with the lowest address under the shot, and only that one.
    // The walk steps past the enemy before striking it, since onHit may delete it.
    EnemyRegistry& enemies = obj.enemyRegistry;
    for (auto it = enemies.begin(); it != enemies.end();) {
        Enemy* e = *it;
        ++it;
        if (overlaps(x, y, kSize, kSize, e->x, e->y, e->w, e->h)) {
            e->onHit();
            delete this;
            return;
        }
    }
}

void PlayerShot::draw() {
    setBlendMode(1, 192);
    drawImage(screenX(x), screenY(y), obj.services.graphic->playerShot[facingRight ? 1 : 0], 1);
    setBlendMode(0, 0);
}
