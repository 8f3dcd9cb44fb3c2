// The level checker on the twelve segment maps, and on small maps that each
// break one rule, to show that the checker names the rule and the cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LevelCheck.h"

namespace {

using levelcheck::Grid;
using levelcheck::Report;
using levelcheck::Segment;

class SegmentMaps : public ::testing::TestWithParam<std::string> {};

// Every rule holds on every segment, and each route the search found really
// takes the player out through its door when played frame by frame, whether
// the player is updated before or after its shots.
TEST_P(SegmentMaps, KeepEveryRule) {
    levelcheck::startServices();
    const Segment& segment = *levelcheck::findSegment(GetParam());
    const Grid grid = levelcheck::readGrid(segment.file, segment.columns, segment.rows);
    const Report report = levelcheck::check(segment, grid);
    EXPECT_TRUE(report.failures.empty()) << levelcheck::describe(report);
    for (const levelcheck::Goal& goal : report.goals) {
        ASSERT_TRUE(goal.met) << goal.name;
        if (goal.name.rfind("door ", 0) != 0) continue;
        const int code = std::stoi(goal.name.substr(5));
        for (bool backwards : {false, true}) {
            EXPECT_EQ(levelcheck::replay(segment, grid, goal.route, backwards), code)
                << goal.name << " from start " << goal.start
                << (backwards ? ", objects updated backwards" : "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, SegmentMaps,
                         ::testing::Values("1a", "1b", "1c", "2a", "2b", "2c", "3a", "3b", "3c",
                                           "3d", "4a", "4b"));

// A small closed room: walls round a floor on row 9, the player starting at
// column 2 with a door of code 5 at the far right.
Segment room(const Grid& grid) {
    Segment s{};
    s.name = "room";
    s.columns = static_cast<int>(grid.front().size());
    s.rows = static_cast<int>(grid.size());
    s.starts = {{64, 256, true}};
    s.doors = {5};
    s.room = levelcheck::RoomKind::Running;
    return s;
}

const Grid kWallOfFive = {
    "111111111111", //
    "100000000001", //
    "100000000001", //
    "100000000001", //
    "100000100001", //
    "100000100001", //
    "100000100001", //
    "100000100551", //
    "100000100551", //
    "111111111111", //
};

bool hasFailure(const Report& report, const std::string& rule, int column, int row) {
    for (const levelcheck::Failure& f : report.failures) {
        if (f.rule == rule && f.cell.column == column && f.cell.row == row) return true;
    }
    return false;
}

TEST(LevelRules, ADoorBehindAWallOfFiveTilesIsUnreachableButFourCanBeClimbed) {
    levelcheck::startServices();
    const Report high = levelcheck::check(room(kWallOfFive), kWallOfFive);
    EXPECT_TRUE(hasFailure(high, "door 5 reachable from start 0", 2, 8))
        << levelcheck::describe(high);

    Grid lower = kWallOfFive;
    lower[4] = "100000000001";
    const Report low = levelcheck::check(room(lower), lower);
    EXPECT_TRUE(low.failures.empty()) << levelcheck::describe(low);
}

// The keys of a route as text, a letter a key and a space a frame.
std::string keysOf(const levelcheck::Route& route) {
    std::string text;
    for (const levelcheck::Keys& k : route.frames) {
        text += std::string(k.left ? "L" : "") + (k.right ? "R" : "") + (k.z ? "Z" : "") +
                (k.x ? "X" : "") + (k.down ? "D" : "") + " ";
    }
    return text;
}

// A caller that asks for one route gets the one the whole search finds, and the
// search stops once it has it instead of searching the whole room.
TEST(LevelRules, ARouteAskedForAloneIsTheWholeSearchsRoute) {
    levelcheck::startServices();
    Grid grid = kWallOfFive;
    grid[4] = "100000000001";
    const Report whole = levelcheck::check(room(grid), grid);
    levelcheck::Options options;
    options.onlyStart = 0;
    options.onlyGoal = "door 5";
    const Report alone = levelcheck::check(room(grid), grid, options);
    ASSERT_EQ(whole.goals.size(), 1u);
    ASSERT_EQ(alone.goals.size(), 1u);
    ASSERT_TRUE(alone.goals[0].met);
    EXPECT_EQ(keysOf(alone.goals[0].route), keysOf(whole.goals[0].route));
    ASSERT_EQ(alone.goals[0].path.size(), whole.goals[0].path.size());
    for (size_t i = 0; i < alone.goals[0].path.size(); ++i) {
        EXPECT_EQ(alone.goals[0].path[i].x, whole.goals[0].path[i].x) << "frame " << i;
        EXPECT_EQ(alone.goals[0].path[i].y, whole.goals[0].path[i].y) << "frame " << i;
    }
    EXPECT_LT(alone.states, whole.states);
}

TEST(LevelRules, AShotOpensACrackedPassageAndTheRouteReplays) {
    levelcheck::startServices();
    // A wall from floor to ceiling with one cracked block at the player's row.
    const Grid grid = {
        "111111111111", //
        "100000100001", //
        "100000100001", //
        "100000100001", //
        "100000100001", //
        "100000100001", //
        "100000100001", //
        "100000100551", //
        "100000200551", //
        "111111111111", //
    };
    const Segment segment = room(grid);
    const Report report = levelcheck::check(segment, grid);
    ASSERT_TRUE(report.failures.empty()) << levelcheck::describe(report);
    ASSERT_EQ(report.goals.size(), 1u);
    const levelcheck::Route& route = report.goals[0].route;
    bool shoots = false;
    for (const levelcheck::Keys& keys : route.frames)
        shoots = shoots || keys.x;
    EXPECT_TRUE(shoots);
    EXPECT_EQ(levelcheck::replay(segment, grid, route), 5);
    EXPECT_EQ(levelcheck::replay(segment, grid, route, true), 5);
    ASSERT_EQ(report.breakable.size(), 1u);
    EXPECT_EQ(report.breakable[0].column, 6);
    EXPECT_EQ(report.breakable[0].row, 8);
}

// One broken placement or shape per case, with the rule and cell it must name.
struct BrokenCase {
    const char* what;
    Grid grid;
    void (*place)(Segment&);
    const char* rule;
    int column, row;
};

const Grid kFlat = {
    "111111111111", //
    "100000000001", //
    "100000000001", //
    "100000000001", //
    "100000000001", //
    "100000000001", //
    "100000000001", //
    "100000000551", //
    "100000000551", //
    "111111111111", //
};

Grid with(Grid grid, int row, const std::string& text) {
    grid[row] = text;
    return grid;
}

const BrokenCase kBrokenCases[] = {
    {"a walker over a pit", with(kFlat, 9, "111100011111"),
     [](Segment& s) {
         s.walkers = {{levelcheck::WalkerKind::Tackle, 160, 256}};
     },
     "walker Tackle at (160, 256) on a floor", 5, 9},
    {"a walker on a ledge of two tiles", with(with(kFlat, 5, "100011000001"), 4, "100000000001"),
     [](Segment& s) {
         s.walkers = {{levelcheck::WalkerKind::Tackle, 128, 128}};
     },
     "walker Tackle at (128, 128) has room to pace", 4, 5},
    {"an oni whose body column stands off the floor's end", with(kFlat, 9, "111110001111"),
     [](Segment& s) {
         s.walkers = {{levelcheck::WalkerKind::Oni, 128, 256}};
     },
     "walker Oni at (128, 256) on a floor", 5, 9},
    {"a start in the air", kFlat,
     [](Segment& s) {
         s.starts = {{64, 192, true}};
     },
     "start 0 on a floor", 2, 7},
    {"a door one tile high", with(kFlat, 7, "100000000001"), [](Segment&) {}, "door two tiles high",
     9, 8},
    {"a door the stage does not map", with(with(kFlat, 7, "100660000551"), 8, "100660000551"),
     [](Segment&) {}, "only mapped doors", 3, 7},
    {"a flying beam lane open at the map's edge", with(kFlat, 3, "000000000000"),
     [](Segment& s) {
         s.lanes = {{levelcheck::LaneKind::FlyingBeam, 192, 96}};
     },
     "lane of Flying_beam at (192, 96) closed", 0, 3},
    {"a wheel that grinds through the floor", kFlat,
     [](Segment& s) {
         s.wheels = {{192, 256, 16}};
     },
     "wheel turns clear of tiles", 5, 9},
    {"a hidden room sealed above the reach of any shot",
     with(with(kFlat, 2, "111112000001"), 1, "100001000001"),
     [](Segment& s) {
         s.hidden = {{2, 1}};
     },
     "hidden room at (2, 1) reachable from start 0", 2, 8},
    {"a hole in the wall the player can walk out of", with(kFlat, 8, "000000000551"),
     [](Segment&) {}, "closed map", -1, 8},
};

TEST(LevelRules, EachBrokenPlacementIsNamedWithItsCell) {
    levelcheck::startServices();
    for (const BrokenCase& c : kBrokenCases) {
        SCOPED_TRACE(c.what);
        Segment segment = room(c.grid);
        c.place(segment);
        const Report report = levelcheck::check(segment, c.grid);
        EXPECT_TRUE(hasFailure(report, c.rule, c.column, c.row)) << levelcheck::describe(report);
    }
}

} // namespace
