// The level checker: proves, with the game's own Player and Map code, that a
// segment's doors can be reached from its starts, and checks where the stage
// set-ups place the player and the enemies on the segment's tiles.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace levelcheck {

// A map as rows of tile digits, row 0 first.
using Grid = std::vector<std::string>;

enum class WalkerKind { Tackle, Oni, BeamTank };
enum class LaneKind { SwordMan, FlyingBeam, BeamWide };

// What kind of room a segment is, for the room rules and the goals of its search.
enum class RoomKind {
    Running,   // doors to reach
    StoneToad, // closed room, floor row 19, walls in columns 0 and 19
    WhiteCrow, // the same, held by codes 2 and 8 only
    DuskCrow,  // floor row 12 under the start, pits down to the fall line
    Beast,     // closed room with places high enough to shoot the gliding beast
};

struct Start {
    double x, y;
    bool facingRight;
};
// A walker paces a floor: Tackle and Beam_tank with their whole box, Oni with
// its body column (Oni::kBodyOffset right of x).
struct Walker {
    WalkerKind kind;
    double x, y;
};
// An enemy that turns only at walls (and at code 9) on its own row.
struct LaneEnemy {
    LaneKind kind;
    double x, y;
};
// A wheel's box has its top-left corner on this circle.
struct Wheel {
    double centerX, centerY, radius;
};
// A flying wheel hangs with its box at (x, y) until it dashes.
struct Hoverer {
    double x, y;
};
// A door of this code must lie near the start with this index.
struct DoorNear {
    int code;
    int start;
};

// One segment: its map size, the stage set-up's placements and its rules.
struct Segment {
    std::string name; // "1a"
    std::string file; // "data/map1a.txt"
    int columns, rows;
    std::vector<Start> starts; // entry variants 0 and 1
    std::vector<Walker> walkers;
    std::vector<LaneEnemy> lanes;
    std::vector<Wheel> wheels;
    std::vector<Hoverer> flyingWheels;
    std::vector<int> doors; // the door codes the stage maps to scenes
    std::vector<DoorNear> doorsNear;
    bool fallLine;
    double fallY; // the player dies when its y passes this
    RoomKind room;
    double bossX = 0, bossY = 0; // the white crow's start, inside its walls
    // Cells inside the rooms hidden behind cracked blocks, which the player
    // must be able to stand in (from the first start).
    std::vector<std::pair<int, int>> hidden = {};
};

// The box of a placed enemy as its own code sizes it (the oni's: its picture).
struct Size {
    int width, height;
};
Size sizeOf(WalkerKind kind);
Size sizeOf(LaneKind kind);

// The twelve segments, in the order of play, with the stage set-ups' numbers.
const std::vector<Segment>& segments();
const Segment* findSegment(const std::string& name);

struct Cell {
    int column, row;
};
struct Point {
    double x, y;
};

// A broken rule: its name, the cell where it breaks, and what is wrong.
struct Failure {
    std::string rule;
    Cell cell;
    std::string detail;
};

// The keys held in one frame of a route.
struct Keys {
    bool left = false, right = false, z = false, x = false, down = false;
};
// A route's keys begin after the stage's first frame, which runs with none.
struct Route {
    int start = 0; // index of the entry variant
    std::vector<Keys> frames;
};

// One thing the search had to prove: a door, or a place to fight from.
struct Goal {
    std::string name; // "door 5", "floor", "high place", "shot band"
    bool met = false;
    int start = 0;           // the entry variant it is proved from
    Route route;             // the keys from the start to the goal, when met
    std::vector<Point> path; // the player's box corner along the route, a point a frame
};

struct Options {
    // Grid of the visited set, in pixels: states closer than this count as one.
    double positionStep = 4;
    // Speeds count as one within 1 / speedSteps (across) and 2 / speedSteps (up
    // and down) pixels a frame.
    double speedSteps = 2;
    // Most block-breaking layers the search opens before it gives up.
    int maxLayers = 64;
    // Prints every searched world (its broken blocks and shooters) to stderr.
    bool verbose = false;
    // Searches only from this start and for the goal of this name, and stops
    // there: for a caller that needs one route, not the whole report.
    int onlyStart = -1;
    std::string onlyGoal;
};

struct Report {
    std::string segment;
    std::vector<Failure> failures;
    std::vector<Goal> goals;
    std::vector<Cell> stoodOn;   // cells where the player's box stood (left column)
    std::vector<Cell> breakable; // code-2 cells some reached shot broke
    long states = 0;             // states the search visited
    int layers = 0;              // worlds searched (each after a shot broke blocks)
};

// Starts the headless platform and the game's services once per process; the
// checker needs them for the Player, its shots and the Map.
void startServices();

// Reads a map file of the given size (digits, two line-end bytes a line).
Grid readGrid(const std::string& path, int columns, int rows);

// Runs every rule on one segment with the given tiles.
Report check(const Segment& segment, const Grid& grid, const Options& options = Options());

// Plays a route on the grid with the real Player and its shots, frame by frame,
// after one frame with no keys (the stage's first), then presses Down; returns
// the exit code that the player set (-1 for none, or when it was hurt or fell).
// The game updates its objects in the order of their addresses, which differs
// from run to run; `backwards` walks them in the opposite order, so that a
// route can be tried with the player updated both before and after its shots.
int replay(const Segment& segment, const Grid& grid, const Route& route, bool backwards = false);

// The report as readable lines, one per failure and goal.
std::string describe(const Report& report);

} // namespace levelcheck
