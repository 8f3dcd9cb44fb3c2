#include "enemies/Beam_tank.h"

Beam_tank::Beam_tank(double x, double y, double vx) {}

void Beam_tank::update() {}

void Beam_tank::draw() {}

void Beam_tank::onHit() {}
