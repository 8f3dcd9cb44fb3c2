#include "enemies/Wheel.h"

Wheel::Wheel(double centerX, double centerY, double radius, double angle, double angularSpeed) {}

void Wheel::update() {}

void Wheel::draw() {}

void Wheel::onHit() {}
