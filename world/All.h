// Base of every world object: the map, the player, its shots, every enemy.
#pragma once

class All {
  public:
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
