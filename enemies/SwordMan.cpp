#include "enemies/SwordMan.h"

SwordMan::SwordMan(double x, double y, double vx) {}

void SwordMan::update() {}

void SwordMan::draw() {}

void SwordMan::onHit() {}
