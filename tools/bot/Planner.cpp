#include "tools/bot/Planner.h"

#include <poll.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <set>
#include <tuple>

#include "app/Main.h"
#include "app/Obj.h"
#include "bosses/Boss1.h"
#include "bosses/Boss2.h"
#include "bosses/Boss2White.h"
#include "bosses/Boss3.h"
#include "platform/headless/Headless.h"
#include "player/Player.h"
#include "stages/Stage.h"
#include "world/Enemy.h"
#include "world/Map.h"

namespace bot {

namespace {

constexpr int kMaxAction = 48;
constexpr int kMaxSlots = 1 << 22;

enum Status { RUNNING = 0, GOAL = 1, LOST = 2, WRONG_DOOR = 3, CRASHED = 4 };

// What a copy of the game reports at the end of one run of keys.
struct Result {
    int status;
    int frame; // the stage's frame
    double x, y, vx, vy;
    int jumpTimer, shotCooldown, invincible;
    bool facingRight, jumpHeld;
    int hurts;         // since the plan's start
    int bossHitPoints; // -1 without a boss
    int blocks;        // breakable blocks left in the map
    int guideIndex;    // progress along the guide
    double guideGap;   // distance from the guide's point at that progress
    double danger;     // how close an enemy came during the run (0 to 1)
    int onGuide;       // the guide's point the player is on (within a few pixels), or -1
    bool shotUseful;   // an enemy or a breakable block lies in the line of a shot
    int aligned;       // frames since the plan's start in which a shot would fly at the boss
    double bossGap;    // height between the shot's band and the boss's box (0 when they meet)
    int keyCount;
    route::Keys keys[kMaxAction]; // the keys held in each frame of the run
};

enum Command { EXPAND = 1, EXIT = 2, REPLAY = 3 };
constexpr int kMaxReplay = 1 << 16;
constexpr int kActions = 24;
// The run that holds the guide's own keys, three runs long.
constexpr int kFollowGuide = kActions;

// One state of the search: a paused copy of the game.
struct Slot {
    sem_t go;    // an order waits
    sem_t taken; // the order was read
    std::atomic<int> finished;
    std::atomic<int> alive;
    int command;
    int actions[kActions]; // the runs of keys to try, a copy each
    int count;
    int firstTarget; // the copies' slots: firstTarget, firstTarget + 1, ...
    Result result;
};

struct Shared {
    int plannerGone;        // read end of a pipe only the planning process writes to
    std::atomic<int> epoch; // counts finished searches; older copies end themselves
    int nextSlot;           // slots are never used twice in a run
    int replayCount;
    route::Keys replay[kMaxReplay]; // the keys of a REPLAY order
    sem_t done;                     // some copy finished its run
    Slot slots[kMaxSlots];
};

Shared* shared = nullptr;
int plannerEnd = -1; // write end of the pipe, held by the planning process only

// The state of this process as a worker (copied into every fork).
struct Worker {
    bool active = false;
    int slot = -1;
    Goal goal;
    Settings settings;
    std::vector<route::Keys> action;
    int actionLength = 0;
    bool replaying = false; // the keys bring a copy to a state found before
    int step = 0;
    int hurts = 0;
    int guideIndex = 0;
    double guideGap = 0;
    int track = -1; // following the guide's keys from this point of it, or -1
    int aligned = 0;
    double danger = 0;
    bool downHeld = false;
    int epoch = 0;
    Result result{};
};
Worker me;

// Waits for a post; a copy whose planning process has gone ends itself.
// A copy left over from a finished search, or whose planning process has
// ended (its end of the pipe is closed), ends itself.
bool orphaned() {
    if (shared->epoch.load() != me.epoch) return true;
    pollfd end = {shared->plannerGone, POLLIN, 0};
    return poll(&end, 1, 0) > 0;
}

void waitOn(sem_t* semaphore) {
    while (true) {
        timespec until;
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_sec += 2;
        if (sem_timedwait(semaphore, &until) == 0) return;
        if (errno == ETIMEDOUT && me.active && orphaned()) _exit(0);
    }
}

// False after `seconds` without a post.
bool waitOn(sem_t* semaphore, int seconds) {
    timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += seconds;
    while (true) {
        if (sem_timedwait(semaphore, &until) == 0) return true;
        if (errno == ETIMEDOUT) return false;
    }
}

Player* livePlayer() {
    return obj.currentStage != nullptr ? obj.currentPlayer : nullptr;
}

// The boss of the room and its hit points, or null.
const Enemy* findBoss(int* hitPoints = nullptr) {
    for (Enemy* e : obj.enemyRegistry) {
        int points = -1;
        if (auto* b = dynamic_cast<Boss1*>(e)) points = b->hitPoints;
        if (auto* b = dynamic_cast<Boss2*>(e)) points = b->hitPoints;
        if (auto* b = dynamic_cast<Boss2White*>(e)) points = b->hitPoints;
        if (auto* b = dynamic_cast<Boss3*>(e)) points = b->hitPoints;
        if (points < 0) continue;
        if (hitPoints != nullptr) *hitPoints = points;
        return e;
    }
    return nullptr;
}

int bossHitPoints() {
    int points = -1;
    findBoss(&points);
    return points;
}

// A shot fired now would fly at the boss: the boss's box meets the shot's
// band and the player faces it.
bool alignedWithBoss(const Player& p) {
    const Enemy* boss = findBoss();
    if (boss == nullptr) return false;
    const bool bossRight = boss->x + boss->w / 2 > p.x + 16;
    return boss->y < p.shotBottom() && boss->y + boss->h > p.shotTop() &&
           bossRight == p.facingRight;
}

int breakableBlocks() {
    const Map* map = obj.currentMap;
    if (map == nullptr || obj.currentStage == nullptr) return 0;
    int count = 0;
    for (int c = 0; c < map->columns; ++c) {
        for (int r = 0; r < map->rows; ++r)
            count += map->tiles[c][r] == TILE_BREAKABLE;
    }
    return count;
}

bool touchesTile(const Player& p, int code) {
    bool flags[kTileCodes];
    obj.currentMap->queryTiles(flags, p.x, p.y, 32, 32);
    return flags[code];
}

// 1 when an enemy's box touches the player's hurt box, falling to 0 at a gap
// of 32 pixels.
double closeness(const Player& p) {
    double nearest = 1e9;
    for (const Enemy* e : obj.enemyRegistry) {
        nearest = std::min(nearest, hurtGap(p, *e));
    }
    return std::max(0.0, 1.0 - nearest / 32.0);
}

double guideDistance(const Point& point, const Player& p) {
    const double dx = p.x - point.x;
    const double dy = (p.y - point.y) * 1.5;
    return std::sqrt(dx * dx + dy * dy);
}

// Moves the progress along the guide to the nearest point of the path around
// the present one (a wider window once the player has strayed).
void followGuide(const Player& p, bool anywhere) {
    if (me.goal.guide == nullptr || me.goal.guide->points.empty()) return;
    const std::vector<Point>* path = &me.goal.guide->points;
    const int last = static_cast<int>(path->size()) - 1;
    int from = anywhere ? 0 : std::max(0, me.guideIndex - 20);
    int to = anywhere ? last : std::min(last, me.guideIndex + (me.guideGap > 48 ? 80 : 8));
    int best = me.guideIndex;
    double bestGap = 1e18;
    for (int i = from; i <= to; ++i) {
        const double gap = guideDistance((*path)[i], p);
        if (gap <= bestGap) {
            bestGap = gap;
            best = i;
        }
    }
    if (bestGap < 64 || anywhere) me.guideIndex = best;
    me.guideGap = guideDistance((*path)[me.guideIndex], p);
}

// A run of keys: a direction held throughout (none, left, right), Z held for
// none, the first 2, the first 5 or all of the frames, and X pressed or not (in
// the first frame in which a shot can go).
int directionOf(int action) {
    return action % 3;
}
int jumpOf(int action) {
    return (action / 3) % 4;
}
bool shootOf(int action) {
    return (action / 12) % 2 != 0;
}

route::Keys actionKeys(int action, int frame, int length, int shotCooldown) {
    const int direction = directionOf(action);
    const int jump = jumpOf(action);
    route::Keys keys = direction == 1 ? route::LEFT : direction == 2 ? route::RIGHT : 0;
    const bool held = jump == 1   ? frame < 2
                      : jump == 2 ? frame < 5
                      : jump == 3 ? frame < length
                                  : false;
    if (held) keys |= route::JUMP;
    if (shootOf(action) && frame == shotCooldown) keys |= route::SHOOT;
    return keys;
}

// The runs of keys worth trying from a state: Z only when it can start or
// drive a jump, X only when a shot can go within the run.
std::vector<int> usefulActions(const Result& r, int length, bool boss) {
    const bool standing = r.jumpTimer == 13;
    const bool rising = r.jumpTimer > 0 && r.jumpTimer < 13 && r.jumpHeld;
    const bool canJump = (standing && !r.jumpHeld) || rising;
    const bool canShoot = r.shotCooldown < length && r.invincible <= 150 && (boss || r.shotUseful);
    std::vector<int> actions;
    for (int action = 0; action < kActions; ++action) {
        if (jumpOf(action) != 0 && !canJump) continue;
        if (shootOf(action) && !canShoot) continue;
        actions.push_back(action);
    }
    return actions;
}

// Whether a shot fired now, either way, could meet an enemy or a breakable
// block within 400 pixels.
bool shotUseful() {
    const Player* p = livePlayer();
    if (p == nullptr) return false;
    const double top = p->shotTop(), bottom = p->shotBottom();
    for (const Enemy* e : obj.enemyRegistry) {
        if (e->y < bottom && e->y + e->h > top && std::fabs(e->x - p->x) < 400) return true;
    }
    const Map& map = *obj.currentMap;
    const int firstRow = static_cast<int>(std::floor(top / 32));
    const int lastRow = static_cast<int>(std::floor((bottom - 0.001) / 32));
    const int column = static_cast<int>(std::floor(p->x / 32));
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = column - 13; c <= column + 13; ++c) {
            if (map.tileAt(c, r) == TILE_BREAKABLE) return true;
        }
    }
    return false;
}

// A copy that crashes says so at once instead of leaving the search waiting.
void reportCrash(int signal) {
    Slot& slot = shared->slots[me.slot];
    slot.result.status = CRASHED;
    slot.result.frame = signal;
    slot.finished.store(1);
    sem_post(&shared->done);
    _exit(128 + signal);
}

void fillResult(int status) {
    Result& r = me.result;
    r = Result{};
    r.status = status;
    r.frame = obj.currentStage != nullptr ? obj.currentStage->frame : -1;
    if (const Player* p = livePlayer()) {
        r.x = p->x;
        r.y = p->y;
        r.vx = p->vx;
        r.vy = p->vy;
        r.jumpTimer = p->jumpTimer;
        r.shotCooldown = p->shotCooldown;
        r.invincible = p->invincible;
        r.facingRight = p->facingRight;
    }
    r.jumpHeld = me.step > 0 && (me.action[me.step - 1] & route::JUMP) != 0;
    r.hurts = me.hurts;
    r.bossHitPoints = bossHitPoints();
    r.blocks = breakableBlocks();
    r.guideIndex = me.guideIndex;
    r.guideGap = me.guideGap;
    r.danger = me.danger;
    r.onGuide = me.track >= 0                                  ? me.track
                : me.goal.guide != nullptr && me.guideGap <= 3 ? me.guideIndex
                                                               : -1;
    r.shotUseful = shotUseful();
    r.aligned = me.aligned;
    r.bossGap = 0;
    if (const Enemy* boss = findBoss()) {
        if (const Player* p = livePlayer()) {
            r.bossGap =
                std::max({0.0, boss->y - p->shotBottom(), p->shotTop() - (boss->y + boss->h)});
        }
    }
    r.keyCount = me.replaying ? 0 : me.step;
    std::copy(me.action.begin(), me.action.begin() + r.keyCount, r.keys);
}

void startAction(int action) {
    me.replaying = false;
    me.track = -1;
    if (action == kFollowGuide) {
        me.track = me.result.onGuide;
        const std::vector<route::Keys>& keys = me.goal.guide->keys;
        me.actionLength = std::min(3 * me.settings.actionFrames, kMaxAction);
        me.action.assign(me.actionLength, 0);
        for (int i = 0; i < me.actionLength; ++i) {
            const size_t at = static_cast<size_t>(me.track + i);
            me.action[i] = at < keys.size() ? keys[at] : 0;
        }
        me.step = 0;
        me.danger = 0;
        return;
    }
    me.actionLength = me.settings.actionFrames;
    me.action.assign(me.actionLength, 0);
    const int cooldown = me.result.shotCooldown;
    for (int i = 0; i < me.actionLength; ++i)
        me.action[i] = actionKeys(action, i, me.actionLength, cooldown);
    me.step = 0;
    me.danger = 0;
}

bool trackPending = false;
constexpr double kTrackSlack = 3; // pixels off the guide's points while following it

// Holds the next keys of the run; Down instead when the player stands in the
// leg's door and did not hold Down just before.
void holdNext() {
    route::Keys keys = me.action[me.step];
    const Player* p = livePlayer();
    if (!me.goal.boss && p != nullptr && !me.downHeld && touchesTile(*p, me.goal.door)) {
        keys = route::DOWN;
    }
    me.downHeld = (keys & route::DOWN) != 0;
    // Still on the guide only while holding its keys.
    if (me.track >= 0) {
        const std::vector<route::Keys>& guideKeys = me.goal.guide->keys;
        const size_t at = static_cast<size_t>(me.track);
        me.track = at < guideKeys.size() && guideKeys[at] == keys ? me.track : -1;
        trackPending = me.track >= 0;
    }
    me.action[me.step] = keys;
    route::holdKeys(keys);
    ++me.step;
}

// Reports the result and waits for orders. Returns only in a new copy that was
// forked to play a run of keys.
void reportAndWait(int status) {
    fillResult(status);
    Slot& slot = shared->slots[me.slot];
    slot.result = me.result;
    slot.finished.store(1);
    sem_post(&shared->done);
    while (true) {
        waitOn(&slot.go);
        const int command = slot.command;
        const int count = slot.count;
        const int firstTarget = slot.firstTarget;
        int actions[kActions];
        std::copy(slot.actions, slot.actions + count, actions);
        if (command == REPLAY) {
            me.action.assign(shared->replay, shared->replay + shared->replayCount);
        }
        sem_post(&slot.taken);
        if (command == EXIT) {
            slot.alive.store(0);
            _exit(0);
        }
        if (command == REPLAY) {
            if (fork() == 0) {
                me.slot = firstTarget;
                me.replaying = true;
                me.track = -1;
                me.actionLength = static_cast<int>(me.action.size());
                me.step = 0;
                me.danger = 0;
                if (me.actionLength > 0) holdNext();
                return;
            }
            continue;
        }
        for (int i = 0; i < count; ++i) {
            if (fork() == 0) {
                me.slot = firstTarget + i;
                startAction(actions[i]);
                holdNext();
                return;
            }
        }
    }
}

// ---- The planning process ----

struct Node {
    int parent;
    int slot;
    Result result;
    double score;
};

double scoreOf(const Result& r, const Result& root, const Goal& goal) {
    if (r.status == CRASHED) return -2e12;
    if (r.status == LOST || r.status == WRONG_DOOR) return -1e12 + r.frame;
    if (r.status == GOAL) return 1e12 - 1e6 * r.hurts - r.frame;
    double score = -400.0 * r.hurts - 60.0 * r.danger;
    if (goal.boss) {
        // Damage done, time spent in line with the boss, and how far its box
        // is above or below the shot's band.
        score += 60.0 * (root.bossHitPoints - r.bossHitPoints) + 2.0 * (r.aligned - root.aligned) -
                 0.5 * r.bossGap;
    } else {
        score += 8.0 * r.guideIndex - 1.5 * r.guideGap + 40.0 * (root.blocks - r.blocks);
    }
    return score;
}

// Two states that no later keys can tell apart (at the same frame).
std::tuple<long, long, long, long, int, int, int, int, int, int, int> sameness(const Result& r) {
    return {std::lround(r.x * 4),
            std::lround(r.y * 4),
            std::lround(r.vx * 4),
            std::lround(r.vy * 4),
            r.jumpTimer,
            r.jumpHeld ? 1 : 0,
            r.facingRight ? 1 : 0,
            r.shotCooldown,
            r.hurts,
            r.bossHitPoints,
            r.blocks};
}

constexpr int kRerootEvery = 8; // steps between two reroots

class Search {
  public:
    Search(const Goal& goal, const Settings& settings)
        : goal_(goal), settings_(settings), first_(shared->nextSlot) {}

    int newSlot() {
        if (shared->nextSlot >= kMaxSlots) {
            std::fputs("duskmarrow-bot: out of search slots\n", stderr);
            std::exit(1);
        }
        const int index = shared->nextSlot++;
        Slot& slot = shared->slots[index];
        sem_init(&slot.go, 1, 0);
        sem_init(&slot.taken, 1, 0);
        slot.finished.store(0);
        slot.alive.store(1);
        return index;
    }

    void order(int slotIndex, int command, const std::vector<int>& actions = {},
               int firstTarget = 0) {
        Slot& slot = shared->slots[slotIndex];
        slot.command = command;
        slot.count = static_cast<int>(actions.size());
        std::copy(actions.begin(), actions.end(), slot.actions);
        slot.firstTarget = firstTarget;
        sem_post(&slot.go);
        waitOn(&slot.taken);
    }

    void dismiss(int slotIndex) { order(slotIndex, EXIT); }

    // Waits for one of the running copies; false when none answered in time.
    bool collect(std::vector<int>& running, std::vector<int>& finished) {
        if (!waitOn(&shared->done, 120)) return false;
        for (auto it = running.begin(); it != running.end(); ++it) {
            if (shared->slots[*it].finished.load() != 0) {
                finished.push_back(*it);
                running.erase(it);
                return true;
            }
        }
        return true; // a post of a copy already collected: look again
    }

    // Dismisses every copy still alive; any left over end themselves.
    void finish() {
        for (int i = first_; i < shared->nextSlot; ++i) {
            if (shared->slots[i].alive.load() != 0 && !dismissed_.count(i)) dismiss(i);
        }
        shared->epoch.fetch_add(1);
    }

    void drop(int slotIndex) {
        if (dismissed_.count(slotIndex)) return;
        dismiss(slotIndex);
        dismissed_.insert(slotIndex);
    }

    // Lets a state's copy go, unless the replays start from it or it is
    // kept to go back to.
    void release(int node) {
        if (node != baseNode_ && !pinned_.count(node)) drop(nodes_[node].slot);
    }

    void unpin(int node) {
        pinned_.erase(node);
        release(node);
    }

    // The keys from node `from` down to its descendant `to`.
    std::vector<route::Keys> keysBetween(int from, int to) const {
        if (!isAncestor(from, to)) return {};
        std::vector<int> chain;
        for (int n = to; n != from; n = nodes_[n].parent)
            chain.push_back(n);
        std::vector<route::Keys> keys;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Result& r = nodes_[*it].result;
            keys.insert(keys.end(), r.keys, r.keys + r.keyCount);
        }
        return keys;
    }

    bool isAncestor(int a, int n) const {
        for (; n >= 0; n = nodes_[n].parent) {
            if (n == a) return true;
        }
        return false;
    }

    // A fresh copy at node `to`, made by replaying the keys from the copy at
    // `from`; -1 when it failed.
    int replayTo(int from, int to) {
        const std::vector<route::Keys> keys = keysBetween(from, to);
        if (keys.empty() || keys.size() > static_cast<size_t>(kMaxReplay)) return -1;
        shared->replayCount = static_cast<int>(keys.size());
        std::copy(keys.begin(), keys.end(), shared->replay);
        const int slot = newSlot();
        std::vector<int> running = {slot}, finished;
        order(nodes_[from].slot, REPLAY, {}, slot);
        while (!running.empty()) {
            if (!collect(running, finished)) return -1;
        }
        const Result& again = shared->slots[slot].result;
        const Result& before = nodes_[to].result;
        if (again.frame != before.frame || again.x != before.x || again.y != before.y ||
            again.bossHitPoints != before.bossHitPoints || again.hurts != before.hurts) {
            std::fprintf(stderr, "duskmarrow-bot: a replay did not come out the same (frame %d)\n",
                         before.frame);
            drop(slot);
            return -1;
        }
        return slot;
    }

    // Deep chains of forks make every further fork slower, so every few steps
    // the states of the beam are made again from a shallow copy: the copy at
    // the beam's common ancestor (replayed from the previous one) and from it
    // each state of the beam.
    void reroot(const std::vector<int>& beam) {
        if (beam.empty()) return;
        int ancestor = beam[0];
        for (int b : beam) {
            while (!isAncestor(ancestor, b))
                ancestor = nodes_[ancestor].parent;
        }
        if (ancestor != baseNode_) {
            const int slot = replayTo(baseNode_, ancestor);
            if (slot < 0) return;
            const int oldBase = baseNode_;
            baseNode_ = ancestor;
            release(oldBase);
            drop(nodes_[ancestor].slot);
            nodes_[ancestor].slot = slot;
        }
        for (int b : beam) {
            if (b == baseNode_) continue;
            const int slot = replayTo(baseNode_, b);
            if (slot < 0) continue;
            drop(nodes_[b].slot);
            nodes_[b].slot = slot;
        }
    }

    Plan run() {
        Plan plan;
        const int root = first_; // the first slot, already reporting
        waitOn(&shared->done);
        nodes_.push_back({-1, root, shared->slots[root].result, 0});
        const Result rootResult = nodes_[0].result;
        std::vector<int> beam = {0};
        int best = 0;
        int goalNode = -1;
        const int startFrame = rootResult.frame;
        while (!beam.empty()) {
            std::vector<int> children;
            std::vector<int> running, finished;
            std::map<int, int> parentOf; // slot -> node of its parent
            // On the guide's own track, its keys are tried first: when they
            // go on without a hurt, nothing else needs trying. The last few
            // states on the way are kept: when the guide's keys run into a
            // hurt (a few pixels off the guide can be enough), the search
            // goes back to the oldest of them and searches that stretch.
            if (beam.size() >= 1 && nodes_[beam[0]].result.onGuide >= 0 &&
                nodes_[beam[0]].result.frame >= fastPathFrom_) {
                const int b = beam[0];
                const int child = newSlot();
                parentOf[child] = b;
                running.push_back(child);
                ++plan.tried;
                order(nodes_[b].slot, EXPAND, {kFollowGuide}, child);
                while (!running.empty()) {
                    if (!collect(running, finished)) {
                        plan.note = "a copy of the game stopped answering";
                        return plan;
                    }
                }
                const Result& r = shared->slots[child].result;
                if ((r.status == GOAL || (r.status == RUNNING && r.onGuide >= 0)) &&
                    r.hurts == nodes_[b].result.hurts) {
                    pinned_.insert(b);
                    checkpoints_.push_back(b);
                    while (checkpoints_.size() > 3) {
                        unpin(checkpoints_.front());
                        checkpoints_.pop_front();
                    }
                    for (int other : beam)
                        release(other);
                    nodes_.push_back({b, child, r, scoreOf(r, rootResult, goal_)});
                    const int n = static_cast<int>(nodes_.size()) - 1;
                    best = n;
                    if (r.status == GOAL) {
                        goalNode = n;
                        break;
                    }
                    beam = {n};
                    if (++sinceReroot_ >= kRerootEvery) {
                        sinceReroot_ = 0;
                        reroot(beam);
                    }
                    continue;
                }
                const bool hurt = r.status == LOST || r.hurts > nodes_[b].result.hurts;
                if (hurt && !checkpoints_.empty() && checkpoints_.front() != b) {
                    const int back = checkpoints_.front();
                    fastPathFrom_ = r.frame + settings_.actionFrames;
                    drop(child);
                    for (int other : beam)
                        release(other);
                    for (int c : checkpoints_) {
                        if (c != back) unpin(c);
                    }
                    checkpoints_.clear();
                    pinned_.erase(back);
                    // Replays must start from an ancestor of the beam.
                    if (baseNode_ != back && isAncestor(back, baseNode_)) {
                        const int oldBase = baseNode_;
                        baseNode_ = back;
                        release(oldBase);
                    }
                    beam = {back};
                    best = back;
                    continue;
                }
            }
            // Off the guide's track the kept states are let go.
            for (int c : checkpoints_)
                unpin(c);
            checkpoints_.clear();
            for (int b : beam) {
                // Every run from this state at once; then the state is let go.
                const std::vector<int> actions =
                    usefulActions(nodes_[b].result, settings_.actionFrames, goal_.boss);
                int first = -1;
                for (size_t i = 0; i < actions.size(); ++i) {
                    const int child = newSlot();
                    if (first < 0) first = child;
                    parentOf[child] = b;
                    running.push_back(child);
                    ++plan.tried;
                }
                order(nodes_[b].slot, EXPAND, actions, first);
                release(b);
                while (!running.empty()) {
                    if (!collect(running, finished)) {
                        plan.note = "a copy of the game stopped answering";
                        return plan;
                    }
                }
            }
            // In the order the runs were ordered, not the order the copies
            // happened to finish in: equal scores then fall the same way in
            // every search.
            std::sort(finished.begin(), finished.end());
            for (int slotIndex : finished) {
                const Result& r = shared->slots[slotIndex].result;
                const Result& parent = nodes_[parentOf[slotIndex]].result;
                if (r.status == LOST || r.hurts > parent.hurts) ++plan.risky;
                if (r.status == CRASHED) {
                    std::fprintf(stderr,
                                 "duskmarrow-bot: a copy of the game crashed (signal %d) in "
                                 "the run after frame %d, player at (%.1f, %.1f)\n",
                                 r.frame, parent.frame, parent.x, parent.y);
                    ++plan.crashes;
                }
                nodes_.push_back(
                    {parentOf[slotIndex], slotIndex, r, scoreOf(r, rootResult, goal_)});
                children.push_back(static_cast<int>(nodes_.size()) - 1);
            }
            std::sort(children.begin(), children.end(), [&](int a, int b) {
                if (nodes_[a].score != nodes_[b].score) return nodes_[a].score > nodes_[b].score;
                return a < b;
            });
            // The best goal of this step ends the search.
            for (int c : children) {
                if (nodes_[c].result.status == GOAL) {
                    goalNode = c;
                    break;
                }
            }
            std::vector<int> next;
            std::set<decltype(sameness(Result{}))> seen;
            std::map<std::pair<int, int>, int> perCell;
            std::vector<int> spare;
            for (int c : children) {
                const Result& r = nodes_[c].result;
                if (r.status != RUNNING) continue;
                if (!seen.insert(sameness(r)).second) continue;
                int& inCell = perCell[{static_cast<int>(r.x) / 32, static_cast<int>(r.y) / 32}];
                if (inCell >= 3) {
                    spare.push_back(c);
                    continue;
                }
                ++inCell;
                if (static_cast<int>(next.size()) < settings_.beam) next.push_back(c);
            }
            for (int c : spare) {
                if (static_cast<int>(next.size()) >= settings_.beam) break;
                next.push_back(c);
            }
            std::set<int> kept(next.begin(), next.end());
            for (int c : children) {
                if (!kept.count(c)) drop(nodes_[c].slot);
            }
            if (goalNode >= 0) break;
            beam = next;
            // Without a goal, the plan ends at the best state of the last step.
            if (!beam.empty()) best = beam[0];
            if (++sinceReroot_ >= kRerootEvery) {
                sinceReroot_ = 0;
                reroot(beam);
            }
            if (!beam.empty() && nodes_[beam[0]].result.frame - startFrame > settings_.maxFrames) {
                plan.note = "out of frames";
                break;
            }
            if (settings_.verbose && !beam.empty()) {
                const Result& r = nodes_[beam[0]].result;
                std::fprintf(stderr,
                             "  frame %d: x %.0f y %.0f guide %d gap %.0f hurts %d boss %d "
                             "score %.0f (%ld runs)\n",
                             r.frame, r.x, r.y, r.guideIndex, r.guideGap, r.hurts, r.bossHitPoints,
                             nodes_[beam[0]].score, plan.tried);
            }
            if (beam.empty()) {
                plan.note = "every branch ended badly";
                // The least bad branch is played: it ends in a death.
                int worst = -1;
                for (int c : children) {
                    if (worst < 0 || nodes_[c].score > nodes_[worst].score) worst = c;
                }
                if (worst >= 0) best = worst;
            }
        }
        const int chosen = goalNode >= 0 ? goalNode : best;
        plan.reached = goalNode >= 0;
        plan.dies = nodes_[chosen].result.status == LOST;
        plan.hurts = nodes_[chosen].result.hurts;
        std::vector<int> chain;
        for (int n = chosen; n > 0; n = nodes_[n].parent)
            chain.push_back(n);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Result& r = nodes_[*it].result;
            plan.keys.insert(plan.keys.end(), r.keys, r.keys + r.keyCount);
            if (r.danger >= 0.75) ++plan.closeCalls;
        }
        return plan;
    }

  private:
    const Goal& goal_;
    const Settings& settings_;
    std::vector<Node> nodes_;
    std::set<int> dismissed_;
    int first_;
    int baseNode_ = 0;
    int sinceReroot_ = 0;
    std::deque<int> checkpoints_; // the last states on the guide's track, oldest first
    std::set<int> pinned_;        // states whose copies are kept
    int fastPathFrom_ = 0;        // the guide's keys are tried again from this frame on
};

} // namespace

double hurtGap(const Player& p, const Enemy& e) {
    const double dx = std::max({e.x - p.hurtRight(), p.hurtLeft() - (e.x + e.w), 0.0});
    const double dy = std::max({e.y - p.hurtBottom(), p.hurtTop() - (e.y + e.h), 0.0});
    return std::max(dx, dy);
}

Frame observeFrame(bool keepLife) {
    Frame frame;
    Main& game = *obj.services.main;
    const Player* p = livePlayer();
    if (p == nullptr) return frame;
    frame.inStage = true;
    frame.stageFrame = obj.currentStage->frame;
    // A hurt leaves invincible at 179 at the end of its frame.
    frame.hurt = p->invincible == 179;
    frame.dead = game.life == 0;
    frame.exitCode = obj.currentStage->exitCode;
    frame.left = frame.exitCode != -1;
    if (keepLife && game.life > 0 && game.life < 3) game.life = 3;
    return frame;
}

void Planner::prepare() {
    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) {
        std::perror("duskmarrow-bot: shared memory");
        std::exit(1);
    }
    shared = static_cast<Shared*>(memory);
    int ends[2];
    if (pipe(ends) != 0) {
        std::perror("duskmarrow-bot: pipe");
        std::exit(1);
    }
    shared->plannerGone = ends[0];
    plannerEnd = ends[1];
    sem_init(&shared->done, 1, 0);
    // Copies whose parent copy has ended are handed to this process rather
    // than to the system's first process, and are never waited for: they are
    // taken away as soon as they end.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    signal(SIGCHLD, SIG_IGN);
}

bool Planner::isWorker() {
    return me.active;
}

bool Planner::plan(const Goal& goal, const Settings& settings, Plan& plan) {
    Search search(goal, settings);
    const int root = search.newSlot();
    me = Worker();
    me.goal = goal;
    me.settings = settings;
    me.hurts = 0;
    if (const Player* p = livePlayer()) {
        followGuide(*p, true);
    }
    while (sem_trywait(&shared->done) == 0) {
    }
    if (fork() == 0) {
        close(plannerEnd); // only the planning process holds it
        for (int fatal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            signal(fatal, reportCrash);
        me.active = true;
        me.epoch = shared->epoch.load();
        me.slot = root;
        // Copies draw nothing: the pictures cost time and change nothing.
        headless::setDrawing(false);
        reportAndWait(RUNNING);
        return false;
    }
    plan = search.run();
    search.finish();
    while (sem_trywait(&shared->done) == 0) {
    }
    return true;
}

void Planner::workerFrame(const Frame& frame) {
    if (!frame.inStage) {
        reportAndWait(LOST);
        return;
    }
    if (frame.hurt) ++me.hurts;
    const Player* p = livePlayer();
    if (frame.dead) {
        reportAndWait(LOST);
        return;
    }
    if (frame.left) {
        reportAndWait(frame.exitCode == me.goal.door ? GOAL : WRONG_DOOR);
        return;
    }
    followGuide(*p, false);
    if (trackPending) {
        trackPending = false;
        const std::vector<Point>& points = me.goal.guide->points;
        const size_t next = static_cast<size_t>(me.track + 1);
        me.track = next < points.size() && std::fabs(points[next].x - p->x) <= kTrackSlack &&
                           std::fabs(points[next].y - p->y) <= kTrackSlack
                       ? me.track + 1
                       : -1;
    }
    if (p->invincible == 0) me.danger = std::max(me.danger, closeness(*p));
    if (me.goal.boss && alignedWithBoss(*p)) ++me.aligned;
    if (me.step >= me.actionLength) {
        reportAndWait(RUNNING);
        return;
    }
    holdNext();
}

} // namespace bot
