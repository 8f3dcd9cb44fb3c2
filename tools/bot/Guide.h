// Guides: for every entry of a running segment and every door it must reach,
// the path of the player's box that the level checker's search found (enemies
// left out, blocks broken where its shots broke them). The bot measures its
// progress along this path.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tools/bot/Route.h"

namespace bot {

struct Point {
    double x, y;
};

// The player's box corner a frame, from the entry to the door, and the keys
// held in each frame between two points (one fewer than the points).
struct GuidePath {
    std::vector<Point> points;
    std::vector<route::Keys> keys;
};

class Guides {
  public:
    // The path from the entry to the door, or null when none was found.
    const GuidePath* path(const std::string& segment, int entry, int door) const;

    // Loads the guides from the cache file when it was made from the same map
    // files, else runs the level checker's search on every running segment
    // (in a child process, one segment at a time) and writes the cache.
    // `step` is the search's position grid in pixels. False on failure.
    bool load(const std::string& cacheFile, double step, std::string& error);

  private:
    std::map<std::tuple<std::string, int, int>, GuidePath> paths_;
};

} // namespace bot
