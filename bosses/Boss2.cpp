#include "bosses/Boss2.h"

Boss2::Boss2() {}

void Boss2::update() {}

void Boss2::draw() {}

void Boss2::onHit() {}
