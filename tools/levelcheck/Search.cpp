#include "Search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <unistd.h>

#include "app/Main.h"
#include "app/Obj.h"
#include "assets/Input.h"
#include "platform/Platform.h"
#include "player/Player.h"
#include "player/PlayerShot.h"
#include "stages/Stage.h"
#include "world/Map.h"

namespace levelcheck {

namespace {

// Writes the grid as a map file (CR LF line ends) and opens it for the Map.
int openGrid(const Grid& grid) {
    char path[] = "/tmp/duskmarrow-levelcheck-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) std::abort();
    std::string bytes;
    for (const std::string& row : grid)
        bytes += row + "\r\n";
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    close(fd);
    const int handle = openFileForRead(path, 0);
    unlink(path); // the open handle keeps the contents readable
    return handle;
}

// A set of 64-bit keys with open addressing; far lighter than a node-based set
// for the millions of states a long segment has. A slot holds its key plus one,
// so that an empty slot is zero: a new table comes from calloc, which hands
// large blocks over as fresh zero pages instead of filling them first.
class KeySet {
  public:
    KeySet() = default;
    ~KeySet() { std::free(slots_); }
    KeySet(const KeySet&) = delete;
    KeySet& operator=(const KeySet&) = delete;

    void clear() { allocate(1 << 16); }
    // Returns true when the key was not in the set before. Keys stay under 2^63.
    bool insert(unsigned long long key) {
        if ((size_ + 1) * 2 > mask_ + 1) grow();
        return place(key + 1);
    }

  private:
    // Every bit of the key moves the slot: keys that differ only in their
    // high bits (timers, flags) would otherwise pile up in one run of slots.
    // The lowest four bits (the column of the position grid within 16 steps)
    // pick the slot within a run of 16 that the others choose: the states a
    // step leads to lie side by side, so their lookups share cache lines.
    static size_t slotOf(unsigned long long key) {
        unsigned long long rest = key >> 4;
        rest ^= rest >> 33;
        rest *= 0xFF51AFD7ED558CCDULL;
        rest ^= rest >> 33;
        return static_cast<size_t>(rest << 4 | (key & 15));
    }
    void allocate(size_t slots) {
        std::free(slots_);
        slots_ = static_cast<unsigned long long*>(std::calloc(slots, sizeof *slots_));
        if (slots_ == nullptr) std::abort();
        mask_ = slots - 1;
        size_ = 0;
    }
    bool place(unsigned long long stored) {
        size_t i = slotOf(stored) & mask_;
        while (slots_[i] != 0) {
            if (slots_[i] == stored) return false;
            i = (i + 1) & mask_;
        }
        slots_[i] = stored;
        ++size_;
        return true;
    }
    void grow() {
        unsigned long long* old = slots_;
        const size_t oldSlots = mask_ + 1;
        slots_ = nullptr;
        allocate(oldSlots * 2);
        for (size_t i = 0; i < oldSlots; ++i) {
            if (old[i] != 0) place(old[i]);
        }
        std::free(old);
    }
    unsigned long long* slots_ = nullptr;
    size_t mask_ = 0;
    size_t size_ = 0;
};

// At most this many shooting places seed one world of broken blocks.
constexpr size_t kSeedsPerLayer = 4;
// At most this many worlds are opened from one world.
constexpr int kChildrenPerLayer = 6;
// How far from a freshly broken block a state keeps its own world's visited set.
constexpr double kNearX = 32 * 10;
constexpr double kNearY = 32 * 6;
// The farthest the player moves in one frame (full running speed).
constexpr double kLongestStep = 4;

// A timer of the player as a byte; the player's timers stay far within it.
std::int8_t timerByte(int value) {
    if (value < -128 || value > 127) std::abort();
    return static_cast<std::int8_t>(value);
}

enum NodeFlag : std::uint8_t { kFacingRight = 1, kSlowed = 2, kZHeld = 4 };
enum KeyBit : std::uint8_t { kLeft = 1, kRight = 2, kZ = 4, kX = 8, kDown = 16 };

} // namespace

PlayerState Node::state() const {
    return PlayerState{x,
                       y,
                       vx,
                       vy,
                       jumpTimer,
                       prevJumpTimer,
                       shotCooldown,
                       (flags & kFacingRight) != 0,
                       (flags & kSlowed) != 0,
                       (flags & kZHeld) != 0};
}

Keys Node::heldKeys() const {
    Keys k;
    k.left = (keys & kLeft) != 0;
    k.right = (keys & kRight) != 0;
    k.z = (keys & kZ) != 0;
    k.x = (keys & kX) != 0;
    k.down = (keys & kDown) != 0;
    return k;
}

int Search::addNode(const PlayerState& s, int parent, int layer, int start, const Keys& keys) {
    if (count_ >= 0x7FFFFFFF || layer > 255 || start > 255) std::abort();
    if ((count_ & (kChunkSize - 1)) == 0) chunks_.emplace_back(new Node[kChunkSize]);
    Node& n = chunks_.back()[count_ & (kChunkSize - 1)];
    n.x = s.x;
    n.y = s.y;
    n.vx = s.vx;
    n.vy = s.vy;
    n.parent = parent;
    n.jumpTimer = timerByte(s.jumpTimer);
    n.prevJumpTimer = timerByte(s.prevJumpTimer);
    n.shotCooldown = timerByte(s.shotCooldown);
    n.flags = static_cast<std::uint8_t>((s.facingRight ? kFacingRight : 0) |
                                        (s.slowed ? kSlowed : 0) | (s.zHeld ? kZHeld : 0));
    n.layer = static_cast<std::uint8_t>(layer);
    n.start = static_cast<std::uint8_t>(start);
    n.keys =
        static_cast<std::uint8_t>((keys.left ? kLeft : 0) | (keys.right ? kRight : 0) |
                                  (keys.z ? kZ : 0) | (keys.x ? kX : 0) | (keys.down ? kDown : 0));
    return static_cast<int>(count_++);
}

Search::Search(const Segment& segment, const Grid& grid, const Options& options)
    : segment_(segment), options_(options) {
    startServices();
    stage_ = new Stage();
    map_ = new Map(openGrid(grid), segment.columns, segment.rows);
    player_ = new Player(0, 0, true);
    Layer first;
    first.tiles.resize(static_cast<size_t>(segment.columns) * segment.rows);
    for (int c = 0; c < segment.columns; ++c) {
        for (int r = 0; r < segment.rows; ++r)
            first.tiles[static_cast<size_t>(c) * segment.rows + r] = map_->tiles[c][r];
    }
    layers_.push_back(first);
    seenBroken_.insert({});
}

Search::~Search() {
    while (!obj.shotRegistry.empty())
        delete *obj.shotRegistry.begin();
    delete player_;
    delete map_;
    delete stage_;
}

void Search::loadLayer(int layer) {
    const std::vector<int>& tiles = layers_[layer].tiles;
    for (int c = 0; c < segment_.columns; ++c) {
        for (int r = 0; r < segment_.rows; ++r)
            map_->tiles[c][r] = tiles[static_cast<size_t>(c) * segment_.rows + r];
    }
}

bool Search::step(const PlayerState& from, const Keys& keys, PlayerState& to, int& exitCode) {
    Input& input = *obj.services.input;
    input.prevKeys[KEY_Z] = from.zHeld;
    input.keys[KEY_Z] = keys.z;
    input.keys[KEY_LEFT] = keys.left;
    input.keys[KEY_RIGHT] = keys.right;
    input.prevKeys[KEY_X] = 0;
    input.keys[KEY_X] = keys.x;
    input.prevKeys[KEY_DOWN] = 0;
    input.keys[KEY_DOWN] = keys.down;

    Player& p = *player_;
    p.x = from.x;
    p.y = from.y;
    p.vx = from.vx;
    p.vy = from.vy;
    p.jumpTimer = from.jumpTimer;
    p.prevJumpTimer = from.prevJumpTimer;
    p.shotCooldown = from.shotCooldown;
    p.facingRight = from.facingRight;
    p.slowed = from.slowed;
    p.invincible = 0;
    obj.services.main->life = 3;
    stage_->exitCode = -1;

    p.update();

    exitCode = stage_->exitCode;
    to = PlayerState{
        p.x,           p.y,      p.vx,  p.vy, p.jumpTimer, p.prevJumpTimer, p.shotCooldown,
        p.facingRight, p.slowed, keys.z};
    // A route that costs life points is not a route.
    return p.invincible == 0;
}

bool Search::touches(const PlayerState& s, int code) {
    bool flags[kTileCodes];
    map_->queryTiles(flags, s.x, s.y, Player::kSize, Player::kSize);
    return flags[code];
}

unsigned long long Search::key(const PlayerState& s) const {
    // In mire the player moves at half speed, so its states lie closer together:
    // a grid coarser than a frame's run would fold a state into its successor.
    const double q = s.slowed ? options_.positionStep / 2 : options_.positionStep;
    const unsigned long long xq =
        static_cast<unsigned long long>(std::floor(s.x / q) + 4096) & 0xFFFF;
    const unsigned long long yq =
        static_cast<unsigned long long>(std::floor(s.y / q) + 4096) & 0xFFFF;
    const unsigned long long vxq =
        static_cast<unsigned long long>(std::lround(s.vx * options_.speedSteps) + 64) & 0xFF;
    const unsigned long long vyq =
        static_cast<unsigned long long>(std::lround(s.vy * options_.speedSteps / 2) + 128) & 0xFF;
    const unsigned long long jt = static_cast<unsigned long long>(s.jumpTimer) & 0xF;
    return xq | yq << 16 | vxq << 32 | vyq << 40 | jt << 48 |
           static_cast<unsigned long long>(s.zHeld) << 52 |
           static_cast<unsigned long long>(s.slowed) << 53 |
           // The facing matters only for where a standing player can shoot.
           static_cast<unsigned long long>(s.facingRight && standing(s)) << 54;
}

bool Search::shotWouldBreak(const PlayerState& s, double& gap) const {
    // The shot's box starts at the player's shot offset and moves its own width
    // before each tile test, as the real shot does.
    constexpr int kShot = PlayerShot::kSize;
    const double sy = s.y + Player::kShotOffset;
    double sx = s.x + Player::kShotOffset;
    const double width = 32.0 * segment_.columns;
    while (sx + kShot > 0 && sx < width) {
        sx += s.facingRight ? kShot : -kShot;
        if (sx < 0) return false;
        const Map::Cells cells = Map::cellsUnder(sx, sy, kShot, kShot);
        bool hit = false, breaks = false;
        int nearColumn = s.facingRight ? cells.lastColumn : cells.firstColumn;
        for (int r = cells.firstRow; r <= cells.lastRow; ++r) {
            for (int c = cells.firstColumn; c <= cells.lastColumn; ++c) {
                const int code = map_->tileAt(c, r);
                if (isSolidCode(code)) {
                    hit = true;
                    nearColumn = s.facingRight ? std::min(nearColumn, c) : std::max(nearColumn, c);
                }
                if (code == TILE_BREAKABLE) breaks = true;
            }
        }
        if (hit) {
            gap = s.facingRight ? 32.0 * nearColumn - (s.x + Player::kSize)
                                : s.x - 32.0 * (nearColumn + 1);
            return breaks;
        }
    }
    return false;
}

void Search::tryShot(int node) {
    const PlayerState s = state(node);
    double gap = 0;
    if (!standing(s) || s.shotCooldown != 0 || !shotWouldBreak(s, gap)) return;
    if (static_cast<int>(layers_.size()) >= options_.maxLayers) return;

    Keys fire;
    fire.x = true;
    PlayerState after;
    int exitCode = -1;
    // The shooter must still stand after the shot, so that its world starts
    // from a place, not from a fall that began at a ledge. The search lets the
    // shot land before the player's next step, but in the game the player may
    // be updated first in the next frame: a wall closer than one step to where
    // the shot leaves from could stop the player before it breaks, so such a
    // shot is not counted on.
    if (!step(s, fire, after, exitCode) || !standing(after) || !shotWouldBreak(after, gap) ||
        gap < kLongestStep) {
        while (!obj.shotRegistry.empty())
            delete *obj.shotRegistry.begin();
        return;
    }
    // Fly the real shot to its end; it breaks blocks in the map as it goes.
    for (int frame = 0; frame < 4 * segment_.columns && !obj.shotRegistry.empty(); ++frame) {
        PlayerShot* shot = *obj.shotRegistry.begin();
        shot->update();
    }
    while (!obj.shotRegistry.empty())
        delete *obj.shotRegistry.begin();

    const Layer& from = layers_[current_];
    std::vector<int> broken = from.broken;
    for (int c = 0; c < segment_.columns; ++c) {
        for (int r = 0; r < segment_.rows; ++r) {
            const size_t i = static_cast<size_t>(c) * segment_.rows + r;
            if (map_->tiles[c][r] != from.tiles[i]) {
                broken.push_back(static_cast<int>(i));
                map_->tiles[c][r] = from.tiles[i];
            }
        }
    }
    if (broken.size() == from.broken.size()) return;
    std::sort(broken.begin(), broken.end());

    int target = -1;
    for (size_t l = current_ + 1; l < layers_.size(); ++l) {
        if (layers_[l].broken == broken) target = static_cast<int>(l);
    }
    if (target < 0) {
        // Each world opens at most a few others, the first the search meets,
        // so that a wall of many blocks does not breed every subset of them.
        if (layers_[current_].children >= kChildrenPerLayer) return;
        if (!seenBroken_.insert(broken).second) return; // searched before
        layers_[current_].children += 1;
        Layer next;
        next.tiles = from.tiles;
        for (int i : broken)
            next.tiles[i] = 0;
        next.broken = broken;
        std::set_difference(broken.begin(), broken.end(), from.broken.begin(), from.broken.end(),
                            std::back_inserter(next.fresh));
        layers_.push_back(next);
        target = static_cast<int>(layers_.size()) - 1;
    }
    // The world starts from the shooters nearest to the blocks they broke: from
    // there the way through the opening is new, while farther off every state
    // has been seen before.
    Layer& world = layers_[target];
    double distance = 1e18;
    for (int cell : world.fresh) {
        const double dx = 32.0 * (cell / segment_.rows) - after.x;
        const double dy = 32.0 * (cell % segment_.rows) - after.y;
        distance = std::min(distance, dx * dx + dy * dy);
    }
    for (int seed : world.seeds) {
        if (key(state(seed)) == key(after)) return; // the same place again
    }
    if (world.seeds.size() >= kSeedsPerLayer) {
        auto farthest = std::max_element(world.seedDistances.begin(), world.seedDistances.end());
        if (*farthest <= distance) return;
        const size_t i = static_cast<size_t>(farthest - world.seedDistances.begin());
        world.seeds.erase(world.seeds.begin() + static_cast<long>(i));
        world.seedDistances.erase(farthest);
    }
    world.seeds.push_back(addNode(after, node, target, this->node(node).start, fire));
    world.seedDistances.push_back(distance);
}

void Search::run(const SearchHooks& hooks) {
    for (size_t i = 0; i < segment_.starts.size(); ++i) {
        const Start& start = segment_.starts[i];
        // A route starts after the stage's first frame, in which the new player
        // lands where it stands and can jump from then on.
        const PlayerState created{start.x, start.y,           0,     0,    0, 13,
                                  0,       start.facingRight, false, false};
        PlayerState s = created;
        int exitCode = -1;
        step(created, Keys(), s, exitCode);
        layers_[0].seeds.push_back(addNode(s, -1, 0, static_cast<int>(i), Keys()));
    }

    const double width = 32.0 * segment_.columns;
    const double height = 32.0 * segment_.rows;
    // A state seen in any world counts as seen in every later one, except near
    // the blocks that the later world's own shot broke: there the new opening
    // changes what a state leads to, so the world keeps its own set.
    KeySet seen, seenNear;
    seen.clear();
    for (current_ = 0; current_ < static_cast<int>(layers_.size()); ++current_) {
        loadLayer(current_);
        seenNear.clear();
        const std::vector<int> fresh = layers_[current_].fresh; // a copy: shots add worlds
        auto firstVisit = [&](const PlayerState& p) {
            for (int cell : fresh) {
                const double cx = 32.0 * (cell / segment_.rows), cy = 32.0 * (cell % segment_.rows);
                if (std::fabs(p.x - cx) < kNearX && std::fabs(p.y - cy) < kNearY)
                    return seenNear.insert(key(p));
            }
            return seen.insert(key(p));
        };
        std::deque<int> queue;
        bool done = false;
        for (int seed : layers_[current_].seeds) {
            firstVisit(state(seed)); // a seed is new in its world
            queue.push_back(seed);
            if (hooks.visit(seed)) done = true;
        }
        // Worlds after the first only serve the goals: they end once the goals
        // are met. The first is searched whole, to find every way out of the grid,
        // unless the caller wants only the route to one goal.
        const bool stopAtGoals = current_ > 0 || !options_.onlyGoal.empty();
        while (!queue.empty() && !(done && stopAtGoals)) {
            const int index = queue.front();
            queue.pop_front();
            const PlayerState s = state(index);
            // Z: a fresh press while standing starts a jump, holding drives it,
            // and in the air without drive only letting go makes sense.
            bool zChoices[2] = {false, false};
            int zCount = 1;
            if (s.jumpTimer == 13 && !s.zHeld) {
                zChoices[1] = true;
                zCount = 2;
            } else if (s.jumpTimer > 0 && s.jumpTimer < 13) {
                zChoices[1] = true;
                zCount = 2;
            }
            for (int h = 0; h < 3; ++h) {
                for (int z = 0; z < zCount; ++z) {
                    Keys keys;
                    keys.left = h == 1;
                    keys.right = h == 2;
                    keys.z = zChoices[z];
                    PlayerState next;
                    int exitCode = -1;
                    if (!step(s, keys, next, exitCode)) continue;
                    const bool outSide = next.x < 0 || next.x + Player::kSize > width || next.y < 0;
                    const bool outBottom = next.y + Player::kSize > height;
                    if (segment_.fallLine && next.y > segment_.fallY) continue; // fell to death
                    if (!firstVisit(next)) continue;
                    const int added = addNode(next, index, current_, node(index).start, keys);
                    if (outSide || (outBottom && !segment_.fallLine)) {
                        hooks.leftGrid(added);
                        continue;
                    }
                    if (hooks.visit(added)) done = true;
                    queue.push_back(added);
                    tryShot(added);
                }
            }
        }
        if (options_.verbose) {
            std::fprintf(stderr, "%s world %d: broken", segment_.name.c_str(), current_);
            for (int cell : layers_[current_].broken)
                std::fprintf(stderr, " (%d,%d)", cell / segment_.rows, cell % segment_.rows);
            std::fprintf(stderr, "; seeds");
            for (int seed : layers_[current_].seeds)
                std::fprintf(stderr, " (%.1f,%.1f)", node(seed).x, node(seed).y);
            double maxX = 0;
            for (size_t n = 0; n < count_; ++n)
                if (node(static_cast<int>(n)).layer == current_)
                    maxX = std::max(maxX, node(static_cast<int>(n)).x);
            std::fprintf(stderr, "; %zu nodes, max x %.1f\n", count_, maxX);
        }
        if (done) break;
    }
}

Route Search::routeTo(int last) const {
    Route route;
    std::vector<Keys> frames;
    int i = last;
    while (node(i).parent >= 0) {
        frames.push_back(node(i).heldKeys());
        i = node(i).parent;
    }
    route.start = node(i).start;
    route.frames.assign(frames.rbegin(), frames.rend());
    return route;
}

std::vector<Cell> Search::brokenCells() const {
    std::vector<int> all;
    for (const Layer& layer : layers_)
        all.insert(all.end(), layer.broken.begin(), layer.broken.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    std::vector<Cell> cells;
    for (int i : all)
        cells.push_back(Cell{i / segment_.rows, i % segment_.rows});
    return cells;
}

} // namespace levelcheck
