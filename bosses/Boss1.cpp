#include "bosses/Boss1.h"

Boss1::Boss1() {}

void Boss1::update() {}

void Boss1::draw() {}

void Boss1::onHit() {}
