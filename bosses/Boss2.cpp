#include "bosses/Boss2.h"

#include <cmath>

#include "app/Obj.h"
#include "assets/Graphic.h"
#include "platform/Platform.h"
#include "player/Player.h"
#include "stages/Stage.h"
#include "world/Geometry.h"

namespace {

constexpr int kPatternFrames = 1620;

// Where a keyframe's glide heads for.
enum class Aim {
    Point,  // the fixed point (a, b)
    Dive,   // the wanderer's position as it is now, centred under the boss
    LiftBy, // straight up by a pixels from where the boss stands
};

struct Keyframe {
    int tick;
    Aim aim;
    double a;
    double b;
    int duration;
    int pose;
};

constexpr Keyframe kFlight[] = {
    {0, Aim::Point, 288, 96, 120, 0},     {120, Aim::Point, 64, 64, 60, 0},
    {180, Aim::Point, 32, 352, 60, 4},    {240, Aim::Point, 544, 352, 120, 0},
    {360, Aim::Point, 512, 64, 60, 2},    {420, Aim::Point, 64, 64, 240, 3},
    {660, Aim::Dive, 0, 0, 60, 0},        {720, Aim::LiftBy, 16, 0, 60, 6},
    {780, Aim::Point, 512, 64, 60, 0},    {840, Aim::Point, 544, 352, 60, 4},
    {900, Aim::Point, 32, 352, 120, 0},   {1020, Aim::Point, 64, 192, 60, 2},
    {1080, Aim::Point, 512, 192, 240, 3}, {1320, Aim::Dive, 0, 0, 60, 0},
    {1380, Aim::LiftBy, 16, 0, 60, 6},    {1440, Aim::Dive, 0, 0, 60, 0},
    {1500, Aim::LiftBy, 32, 0, 120, 6},
};

} // namespace

double Boss2::pathTop() {
    double top = kFlight[0].b;
    for (const Keyframe& key : kFlight) {
        if (key.aim == Aim::Point && key.b < top) top = key.b;
    }
    return top;
}

double Boss2::pathBottom() {
    double lowest = kFlight[0].b;
    for (const Keyframe& key : kFlight) {
        if (key.aim == Aim::Point && key.b > lowest) lowest = key.b;
    }
    return lowest + kSize;
}

Boss2::Boss2() : Boss(50) {
    // Just above the top of the arena; the first glide brings it down.
    x = 288;
    y = -64;
    w = kSize;
    h = kSize;
    startX = targetX = x;
    startY = targetY = y;
}

void Boss2::startGlide(double toX, double toY, int frames, int newPose) {
    startX = x;
    startY = y;
    targetX = toX;
    targetY = toY;
    duration = frames;
    step = 0;
    pose = newPose;
}

void Boss2::update() {
    flash = false;

    for (const Keyframe& key : kFlight) {
        if (key.tick != tick) continue;
        switch (key.aim) {
        case Aim::Point:
            startGlide(key.a, key.b, key.duration, key.pose);
            break;
        case Aim::Dive: {
            // Read once: a wanderer who moves during the dive is missed.
            const Player& player = *obj.currentPlayer;
            startGlide(player.x - 16, player.y - 16, key.duration, key.pose);
            break;
        }
        case Aim::LiftBy:
            startGlide(x, y - key.a, key.duration, key.pose);
            break;
        }
        break;
    }

    // The two sweeps drop a shot every 20 frames, alternately 8 pixels left and
    // right of the middle of the bottom edge: fast in the first, slow in the second.
    const bool firstSweep = tick >= 420 && tick < 660;
    const bool secondSweep = tick >= 1080 && tick < 1320;
    if (firstSweep || secondSweep) {
        const double speed = firstSweep ? 4.0 : 2.0;
        if (tick % 40 == 0) new EnemyShot(x + 24, y + h, kPi / 2, speed);
        if (tick % 40 == 20) new EnemyShot(x + 40, y + h, kPi / 2, speed);
    }

    if (step < duration) step += 1;
    const double c = std::cos(step * kPi / duration);
    x = c * (startX - targetX) * 0.5 + (startX + targetX) * 0.5;
    y = c * (startY - targetY) * 0.5 + (startY + targetY) * 0.5;

    tick += 1;
    if (tick == kPatternFrames) tick = 0;
}

void Boss2::draw() {
    drawBody(obj.services.graphic->boss2black[pose]);
}

EnemyShot::EnemyShot(double centerX, double centerY, double angle, double speed)
    : angle(angle), speed(speed) {
    x = centerX - 8;
    y = centerY - 8;
    w = 16;
    h = 16;
}

void EnemyShot::update() {
    x += std::cos(angle) * speed;
    y += std::sin(angle) * speed;
    // Gone once wholly off the screen to the left or top, or past the right or
    // bottom edge.
    const Stage& stage = *obj.currentStage;
    if (x - stage.viewX < -16 || x - stage.viewX > 640 || y - stage.viewY < -16 ||
        y - stage.viewY > 480) {
        delete this;
    }
}

void EnemyShot::draw() {
    drawImage(screenX(x), screenY(y), obj.services.graphic->enemyShot, 1);
}

void EnemyShot::onHit() {
    // The wanderer's shot is spent; this one flies on.
}
