#include "bosses/Boss3.h"

#include <cmath>

#include "app/Obj.h"
#include "assets/Graphic.h"
#include "enemies/Beam_wide.h"
#include "enemies/SwordMan.h"
#include "platform/Platform.h"
#include "player/Player.h"
#include "stages/Stage.h"
#include "world/Geometry.h"
#include "world/Map.h"

namespace {

constexpr int kGlideFrames = 120;

} // namespace

Boss3::Boss3() : Boss(40) {
    x = 320;
    y = 320;
    w = 128;
    h = 64;
}

void Boss3::update() {
    flash = false;

    // The opening pause: three seconds standing still (it can be shot).
    if (tick < 0) {
        tick += 1;
        return;
    }

    if (tick == 0) {
        // A new glide from here to a random point of the room; x is drawn first.
        startX = x;
        startY = y;
        targetX = 32 + randomInt(448);
        targetY = 224 + randomInt(128);
        step = 0;
        duration = kGlideFrames;
    }
    if (step < duration) step += 1;
    // Eases out of the start and into the target, arriving with the last step.
    const double c = std::cos(step * kPi / duration);
    x = c * (startX - targetX) * 0.5 + (startX + targetX) * 0.5;
    y = c * (startY - targetY) * 0.5 + (startY + targetY) * 0.5;

    const Player& player = *obj.currentPlayer;
    const double px = player.getX();
    const double py = player.getY();
    const double d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));

    // A sonic boom at a far wanderer, from the side facing it.
    if (d > 320 && !boomBlocked) {
        if (px - x < 0) {
            new SonicBoom(x - 32, y + h * 0.5, -5);
        } else {
            new SonicBoom(x, y + h * 0.5, 5);
        }
        boomTime = nowMilliseconds();
        boomBlocked = true;
    }
    // A fan of beams at a wanderer far above or below; the threshold follows
    // the current height of the box.
    if (std::fabs(py - y) > 3 * h && !fanBlocked) fireFan(x + 104, y + h);
    // Growth at a close wanderer.
    if (d < 128 && !enlarged) {
        h = 96;
        enlargeTime = nowMilliseconds();
        enlarged = true;
    }

    // Each glide ends with a drip from one of three places along the body.
    tick += 1;
    if (tick == kGlideFrames) {
        const int k = randomInt(2);
        new Drip(x + 24 + 32 * k, y + h * 0.5, k);
        tick = 0;
    }

    if (nowMilliseconds() - fanTime >= 2000) fanBlocked = false;
    if (nowMilliseconds() - boomTime >= 2000) boomBlocked = false;
    if (nowMilliseconds() - enlargeTime >= 500) {
        h = 64;
        enlarged = false;
    }
}

void Boss3::fireFan(double fx, double fy) {
    // Five waves 0.1 s apart; each wave five beams at about 30, 60, 90, 120
    // and 150 degrees below the horizontal.
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            const double a = (j + 1) * 0.5233333333333334;
            new WideBeam(fx, fy, 2 * std::cos(a), 2 * std::sin(a), a, 0.1 * i);
        }
    }
    fanTime = nowMilliseconds();
    fanBlocked = true;
}

void Boss3::draw() {
    // A new picture every 200 ms of the clock: three while grown, five otherwise.
    const int n = static_cast<int>(std::floor(nowMilliseconds() * 0.001 * 5));
    const Graphic& graphic = *obj.services.graphic;
    const int picture = enlarged ? graphic.boss3[n % 3] : graphic.boss3[9 + n % 5];
    drawBody(picture);
}

Drip::Drip(double x, double y, int variant) : variant(variant) {
    this->x = x;
    this->y = y;
    w = 16;
    h = 16;
}

void Drip::update() {
    // Moves by the speed it had, then speeds up: the first update does not move it.
    y += vy;
    vy += 1;
    const Map& map = *obj.currentMap;
    bool flags[kTileCodes];
    map.queryTiles(flags, x, y, 16, 16);
    // Only the solid set stops it: a drip that falls out of the grid falls on
    // until the stage's clean-up.
    if (anySolid(flags)) delete this;
}

void Drip::draw() {
    drawImage(screenX(x), screenY(y), obj.services.graphic->drip[variant], 1);
}

void Drip::onHit() {
    // The wanderer's shot is spent; the drip falls on.
}
