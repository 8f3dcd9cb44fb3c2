#include "enemies/Flying_wheel.h"

Flying_wheel::Flying_wheel(double x, double y, double speed) {}

void Flying_wheel::update() {}

void Flying_wheel::draw() {}

void Flying_wheel::onHit() {}
