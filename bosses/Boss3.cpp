#include "bosses/Boss3.h"

Boss3::Boss3() {}

void Boss3::update() {}

void Boss3::draw() {}

void Boss3::onHit() {}
