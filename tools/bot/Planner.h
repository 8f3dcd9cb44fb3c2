// The bot's planner: a beam search over short runs of key presses, played in
// the real game. The game is deterministic under the fixed clock and seed (and
// with memory handed out in creation order), so a paused game is a saved
// state: every state of the search is a process paused inside the frame hook,
// and trying a run of keys from a state means forking that process and letting
// the copy play on. The planning process keeps the tree of what was tried and
// finally returns the keys of the best branch, which it then plays itself.
#pragma once

#include <string>
#include <vector>

#include "tools/bot/Guide.h"
#include "tools/bot/Route.h"

class Enemy;
class Player;

namespace bot {

// What one leg asks for.
struct Goal {
    bool boss = false; // destroy the boss (else leave by `door`)
    int door = 5;
    const GuidePath* guide = nullptr; // running legs: the checker's path and keys
    bool keepLife = false;            // life points are given back after every hurt
};

struct Settings {
    int beam = 12;        // states kept after every step
    int actionFrames = 8; // frames of one run of keys
    int maxFrames = 6000; // frames a plan may take at most
    int jobs = 2;         // copies of the game playing at once
    bool verbose = false;
};

struct Plan {
    bool reached = false;          // the plan ends by the leg's door or the boss's fall
    bool dies = false;             // the plan ends in a death (no better was found)
    std::vector<route::Keys> keys; // keys to hold from the next frame on, a frame each
    int hurts = 0;                 // hurts on the way
    long tried = 0;                // runs of keys played
    long risky = 0;                // of those, runs that ended hurt or dead
    int closeCalls = 0;            // runs of the plan in which an enemy came within 8 pixels
    int crashes = 0;               // copies of the game that crashed during the search
    std::string note;              // why a plan fell short
};

// Everything the hook of a game process reports about the frame just shown.
struct Frame {
    bool inStage = false;
    int stageFrame = 0;
    bool hurt = false; // the player was hurt in this frame
    bool dead = false; // life is 0: the stage restarts or the game is over
    bool left = false; // the stage's exit code is set
    int exitCode = -1;
};

// The distance from the player's hurt box to an enemy's box along the axis
// where they lie furthest apart; 0 when they touch or overlap.
double hurtGap(const Player& p, const Enemy& e);

// Reads the frame and applies the life switch (with keepLife, life points lost
// to a hurt are given back at once; a fall below the line still kills).
Frame observeFrame(bool keepLife);

class Planner {
  public:
    // Sets up the memory shared by the planning process and its copies. Call
    // once, before the game starts.
    static void prepare();

    // Called from the frame hook of the playing process. Returns true with the
    // plan in `plan`; returns false in a copy made by the search, which from
    // then on is a worker: its hook must call workerFrame() on every frame.
    static bool plan(const Goal& goal, const Settings& settings, Plan& plan);

    static bool isWorker();
    // The hook of a worker: plays its keys, reports, waits for orders.
    static void workerFrame(const Frame& frame);
};

} // namespace bot
