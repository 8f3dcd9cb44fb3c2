#include "enemies/Beam_wide.h"

Beam_wide::Beam_wide(double x, double y, double vx) {}

void Beam_wide::update() {}

void Beam_wide::draw() {}

void Beam_wide::onHit() {}
