// Where world objects live: one reservation of address space, cut in the order
// the objects are made and never handed out twice while any world object is
// alive. The stage walks the objects in the order of their addresses, so they
// are walked in the order they were made, in every build and on every machine,
// whatever else the program allocated before: the same keys play the same game,
// which a replay relies on. Once the last world object is gone (a segment's
// clean-up), the reservation is used again from its start.
#pragma once

#include <cstddef>

class WorldMemory {
  public:
    static void* allocate(std::size_t size);
    static void release(void* block);
    // World objects alive (tests).
    static std::size_t alive();
};
