// What the world's objects need of the stage they live in, kept in the world's
// own layer: the view onto the world, and the walks over the object registry
// with the rule that lets objects leave the registry while it is walked. A
// stage is a World; the one being built or run is the current world.
#pragma once

#include "app/Obj.h"

class World {
  public:
    // Becomes the current world.
    World();
    // Stops being the current world: nothing may reach it any more.
    ~World();

    // The walks over the object registry, in address order: every object's
    // update, every object's draw, and the clean-up that destroys every world
    // object. The cursor moves on before each call, so an update may delete its
    // own object, and an object deleted under the cursor moves it on (see
    // leaving); either way the walk goes on with the next object.
    void updateWalk();
    void drawWalk();
    void cleanUp();

    // Called as an object leaves the registry: a walk standing on it moves past it.
    void leaving(const All* object);

    World(const World&) = delete;
    World& operator=(const World&) = delete;

    double viewX = 0;
    double viewY = 0;
    // Position of the walks in the object registry. A field, not a local,
    // because an object that is destroyed moves it on.
    ObjectRegistry::iterator cursor;
};
