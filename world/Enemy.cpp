/*
 * Keeps the enemy registry in step with the enemies alive.
 */
#include "world/Enemy.h"

#include "app/Obj.h"

Enemy::Enemy() { obj.enemyRegistry.insert(this); }

Enemy::~Enemy() { obj.enemyRegistry.erase(this); }
