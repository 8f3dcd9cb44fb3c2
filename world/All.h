// Base of every world object: the map, the player, its shots, every enemy.
#pragma once

#include <cstddef>

class All {
  public:
    // World objects take their memory in the order they are made (see
    // WorldMemory), so that the walks visit them in that order.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    // Joins the object registry.
    All();
    // Moves the running stage's walk past this object if it stands on it, then
    // leaves the object registry.
    virtual ~All();
    virtual void update() {}
    virtual void draw() {}

    All(const All&) = delete;
    All& operator=(const All&) = delete;
};
