#include "enemies/Tackle.h"

Tackle::Tackle(double x, double y, double vx) {}

void Tackle::update() {}

void Tackle::draw() {}

void Tackle::onHit() {}
