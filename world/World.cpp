/*
 * Walks the object registry with one shared cursor, so a walk started inside another would disturb
 * it.
 */
#include "world/World.h"

#include "world/All.h"

World::World() : cursor(obj.objectRegistry.end()) {
    obj.currentWorld = this;
}

World::~World() {
    if (obj.currentWorld == this) obj.currentWorld = nullptr;
}

void World::leaving(const All* object) {
    // At end() there is no object to compare, so that is tested first.
    if (cursor != obj.objectRegistry.end() && *cursor == object) ++cursor;
}

void World::updateWalk() {
    cursor = obj.objectRegistry.begin();
    while (cursor != obj.objectRegistry.end()) {
        All* object = *cursor;
        ++cursor;
        object->update();
    }
}

void World::drawWalk() {
    cursor = obj.objectRegistry.begin();
    while (cursor != obj.objectRegistry.end()) {
        All* object = *cursor;
        ++cursor;
        object->draw();
    }
}

void World::cleanUp() {
    cursor = obj.objectRegistry.begin();
    while (cursor != obj.objectRegistry.end()) {
        All* object = *cursor;
        ++cursor;
        // ~All erases the object from the registry, but the cursor is already past it.
        delete object;
    }
}
