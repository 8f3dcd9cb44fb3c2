// A map segment: builds its world, runs its frame loop, then destroys every
// world object. Each of the twelve stage classes runs its whole segment inside
// its constructor.
#pragma once

#include "app/Obj.h"

class Stage {
  public:
    Stage();
    virtual ~Stage();

    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    double viewX = 0;
    double viewY = 0;
    // -1 while the segment goes on; any other value ends it.
    int exitCode = -1;
    // Position of the update and draw walks in the object registry. A field, not
    // a local, because ~All moves it past an object that is being destroyed.
    ObjectRegistry::iterator cursor;
    int frame = 0;
};
