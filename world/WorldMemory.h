// Where world objects live. The stage walks its objects in the order of their
// addresses, and a replay needs that order to be the order in which they were
// made: in every build, on every machine, whatever else the program allocated,
// and for as long as a segment is played.
//
// So world objects are cut one after another from regions of memory, and every
// new region lies above the one before it. Every live object then lies above
// every older live object, without anything ever being moved:
// - a region counts its live objects; one that has none left and is not the
//   region being cut from is given back at once, so a long segment keeps only
//   the regions its long-lived objects hold (the map, the player, a boss);
// - when none of the objects cut from the current region lives any more, it is
//   cut again from its start: every live object lies in an older region, below
//   it. The same happens when no world object lives at all (a clean-up).
//
// Where the regions come from:
// - 64-bit builds: one reservation of address space (a terabyte, less if the
//   system refuses that much), of which the regions are consecutive slices,
//   given memory when started and giving it back when ended (mmap, or
//   VirtualAlloc on Windows). At the fastest rate the game makes objects, the
//   last fight of 4b at a few megabytes an hour, a new region is only needed
//   when one fills up, and the reservation lasts for decades of one segment.
// - The browser: regions come from malloc. One that comes back below the
//   current region is held while another is asked for, and all held ones are
//   let go once one lies above (malloc gives the held ones to nobody else
//   meanwhile, and takes fresh memory from the top of the heap once it has
//   none below). The 32-bit heap is the limit: it runs out only after weeks of
//   one segment at the fastest rate without ever a moment when all of a
//   region's objects are gone.
// When no region above the current one can be had, allocate throws
// std::bad_alloc, as any allocation that fails: the order is never given up.
#pragma once

#include <cstddef>

class WorldMemory {
  public:
    static void* allocate(std::size_t size);
    static void release(void* block);

    // For tests: world objects alive; regions held; the size of the regions
    // started from now on (rounded up to whole pages; 0 gives back the game's
    // own size), which, set while no world object lives, the next one gets.
    static std::size_t alive();
    static std::size_t regions();
    static void setRegionSizeForTests(std::size_t bytes);
};
