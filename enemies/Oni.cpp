#include "enemies/Oni.h"

Oni::Oni(double x, double y, double vx) {}

void Oni::update() {}

void Oni::draw() {}

void Oni::onHit() {}
