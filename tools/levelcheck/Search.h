// The search over the player's inputs: a breadth-first walk over the states of
// the real Player, with the enemies left out, in a world whose code-2 blocks
// the player's shots may break.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "LevelCheck.h"

class Map;
class Player;
class Stage;

namespace levelcheck {

// The fields of the Player that decide its next frames.
struct PlayerState {
    double x, y, vx, vy;
    int jumpTimer, prevJumpTimer, shotCooldown;
    bool facingRight, slowed;
    bool zHeld; // Z was held in the previous frame
};

// One visited state and how it was reached, packed: a long segment has
// millions of them, so every byte counts several megabytes. The timers and
// flags of the state fit in a byte each; `state()` unpacks them.
struct Node {
    double x, y, vx, vy;
    std::int32_t parent; // index of the node before, -1 for a start
    std::int8_t jumpTimer, prevJumpTimer, shotCooldown;
    std::uint8_t flags; // facing right, slowed, Z held
    std::uint8_t layer; // the world (set of broken blocks) it lives in
    std::uint8_t start; // the entry variant it comes from
    std::uint8_t keys;  // the keys held in the frame that led here

    PlayerState state() const;
    Keys heldKeys() const;
};

// What a search asks of every state it reaches.
struct SearchHooks {
    // Called for every new state; returns true to stop the whole search.
    std::function<bool(int node)> visit;
    // Called when the player's box leaves the grid (sides, top; the bottom too
    // for segments without a fall line).
    std::function<void(int node)> leftGrid;
};

class Search {
  public:
    Search(const Segment& segment, const Grid& grid, const Options& options);
    ~Search();

    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    void run(const SearchHooks& hooks);

    // The states visited so far, in the order of their first visit.
    size_t nodeCount() const { return count_; }
    const Node& node(int index) const {
        return chunks_[static_cast<size_t>(index) >> kChunkBits][index & (kChunkSize - 1)];
    }
    PlayerState state(int index) const { return node(index).state(); }
    // The keys from the start to the node, one entry a frame.
    Route routeTo(int last) const;
    // Runs one frame of the real Player from a state with the given keys; false
    // when the player was hurt. The map holds the tiles of the node's world.
    bool step(const PlayerState& from, const Keys& keys, PlayerState& to, int& exitCode);
    // Loads the tiles of a world into the map.
    void loadLayer(int layer);
    int layerCount() const { return static_cast<int>(layers_.size()); }
    // Code-2 cells broken by some shot in any searched world.
    std::vector<Cell> brokenCells() const;
    bool standing(const PlayerState& s) const { return s.jumpTimer == 13 && s.vy == 0; }
    bool touches(const PlayerState& s, int code);

  private:
    struct Layer {
        std::vector<int> tiles;            // column-major, as Map holds them
        std::vector<int> broken;           // cell indices broken so far, sorted
        std::vector<int> fresh;            // those that the shot opening this world broke
        std::vector<int> seeds;            // nodes it starts from
        std::vector<double> seedDistances; // squared, from each seed to the fresh blocks
        int children = 0;                  // worlds opened from this one
    };

    // Nodes live in chunks of a fixed size, so that the store grows without
    // copying what it holds.
    static constexpr int kChunkBits = 16;
    static constexpr int kChunkSize = 1 << kChunkBits;
    // Adds a node; returns its index.
    int addNode(const PlayerState& s, int parent, int layer, int start, const Keys& keys);

    unsigned long long key(const PlayerState& s) const;
    // Fires a shot from a standing state if its flight would break a block;
    // records the world that results.
    void tryShot(int node);
    // Whether a shot fired from `s` would break a block; `gap` is then the
    // distance from the player's box to the face of the tile the shot strikes.
    bool shotWouldBreak(const PlayerState& s, double& gap) const;

    const Segment& segment_;
    Options options_;
    Stage* stage_ = nullptr;
    Map* map_ = nullptr;
    Player* player_ = nullptr;
    std::vector<std::unique_ptr<Node[]>> chunks_;
    size_t count_ = 0;
    std::vector<Layer> layers_;
    std::set<std::vector<int>> seenBroken_;
    int current_ = 0;
};

} // namespace levelcheck
