#include "enemies/Wheel.h"

#include <cmath>

#include "app/Obj.h"
#include "assets/Graphic.h"
#include "platform/Platform.h"
#include "world/Geometry.h"

Wheel::Wheel(double centerX, double centerY, double radius, double angle, double angularSpeed)
    : centerX(centerX), centerY(centerY), radius(radius), angle(angle), angularSpeed(angularSpeed) {
    w = kSize;
    h = kSize;
    // Until its first update moves it on, the wheel stands at its start angle, so
    // a contact test that runs before that update sees a box on its circle.
    x = centerX + radius * std::cos(angle);
    y = centerY + radius * std::sin(angle);
}

void Wheel::update() {
    angle += angularSpeed;
    x = centerX + radius * std::cos(angle);
    y = centerY + radius * std::sin(angle);
    ++frameCount;
}

// Counts its own updates for the animation: a new picture every 8 of them.
void Wheel::draw() {
    drawImage(screenX(x), screenY(y), obj.services.graphic->wheel[(frameCount / 8) % 2], 1);
}

void Wheel::onHit() {
    if (--hitPoints == 0) delete this;
}
