#include "bosses/Boss2White.h"

Boss2White::Boss2White(double x, double y, double speed) {}

void Boss2White::update() {}

void Boss2White::draw() {}

void Boss2White::onHit() {}
