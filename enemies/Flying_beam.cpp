#include "enemies/Flying_beam.h"

Flying_beam::Flying_beam(double x, double y, double vx) {}

void Flying_beam::update() {}

void Flying_beam::draw() {}

void Flying_beam::onHit() {}
