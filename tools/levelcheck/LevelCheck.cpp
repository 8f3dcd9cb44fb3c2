/*
 * Checks one stage segment, a grid of tile digits plus a record of what stands in it, and reports
 * broken rules with their cells. check() tests the grid's size and digits first, then runs the
 * fixed checks on starts, enemies, doors and rooms, and last searches the player's states from
 * each start for the goals the segment asks for. All of them write into one Report. Routes found
 * by the search land there too, and replay() can play one frame by frame on a live stage reached
 * through the global obj. describe() turns the report into text.
 */
#include "LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "Search.h"
#include "app/Main.h"
#include "app/Obj.h"
#include "assets/Input.h"
#include "bosses/Boss2.h"
#include "bosses/Boss2White.h"
#include "enemies/Beam_tank.h"
#include "enemies/Beam_wide.h"
#include "enemies/Flying_beam.h"
#include "enemies/Flying_wheel.h"
#include "enemies/Oni.h"
#include "enemies/SwordMan.h"
#include "enemies/Tackle.h"
#include "enemies/Wheel.h"
#include "platform/Platform.h"
#include "player/Player.h"
#include "stages/Stage.h"
#include "tools/harness/HeadlessGame.h"
#include "world/Map.h"

namespace levelcheck {

namespace {

std::string cellText(Cell cell) {
    return "(" + std::to_string(cell.column) + ", " + std::to_string(cell.row) + ")";
}

// Tile lookups on the grid as text; cells outside the grid read as 0, as the
// game's overlap query reads them.
class Tiles {
  public:
    Tiles(const Grid& grid, int columns, int rows) : grid_(grid), columns(columns), rows(rows) {}
    int at(int c, int r) const {
        if (c < 0 || r < 0 || c >= columns || r >= rows) return 0;
        // The size comes from the segment, but the grid may hold fewer or shorter rows; this keeps
        // the lookup from reading past the end of either.
        if (r >= static_cast<int>(grid_.size()) || c >= static_cast<int>(grid_[r].size())) return 0;
        const char ch = grid_[r][c];
        return ch >= '0' && ch <= '9' ? ch - '0' : 0;
    }
    bool solid(int c, int r) const { return isSolidCode(at(c, r)); }
    bool inside(int c, int r) const { return c >= 0 && r >= 0 && c < columns && r < rows; }

  private:
    // Held by reference, so the grid must outlive this object.
    const Grid& grid_;

  public:
    const int columns, rows;
};

// The cells under the player's body standing at (x, y).
Map::Cells playerCells(double x, double y) {
    return Map::cellsUnder(x, y, Player::kSize, Player::kSize);
}

// The box a walker paces with, as its own code places it: the oni's body
// column, the others' whole box.
struct Body {
    double x;
    int width, height;
};
// An oni's x is the edge of its picture, so its body column starts kBodyOffset further right.
// checkWalkers() uses this one box for both the floor and the room to pace.
Body bodyOf(const Walker& w) {
    if (w.kind == WalkerKind::Oni) return {w.x + Oni::kBodyOffset, Oni::kBodyWidth, Oni::kHeight};
    const Size size = sizeOf(w.kind);
    return {w.x, size.width, size.height};
}

// Lives for one check() call and only refers to the caller's segment, grid and report. Failures
// are appended, and most checks carry on after one, so a single call can report many faults.
// doorCells_ is filled by checkDoorway() while checkDoors() walks the grid.
class Checker {
  public:
    Checker(const Segment& segment, const Grid& grid, Report& report)
        : segment_(segment), grid_(grid), tiles_(grid, segment.columns, segment.rows),
          report_(report) {}

    void fail(const std::string& rule, Cell cell, const std::string& detail) {
        report_.failures.push_back(Failure{rule, cell, detail});
    }

    // Goes on after a failure so that one run names all bad rows and cells. False makes check()
    // stop: the later checks would take missing cells for code 0 and report gaps that only follow
    // from the wrong size.
    bool checkFormat() {
        bool ok = static_cast<int>(grid_.size()) == segment_.rows;
        // The cell named is the row just after the last one present: 37 rows where 39 are wanted
        // gives (0, 37), the first missing row.
        if (!ok)
            fail("map size", {0, static_cast<int>(grid_.size())},
                 std::to_string(grid_.size()) + " rows instead of " +
                     std::to_string(segment_.rows));
        for (size_t r = 0; r < grid_.size(); ++r) {
            const std::string& row = grid_[r];
            if (static_cast<int>(row.size()) != segment_.columns) {
                fail("map size", {static_cast<int>(row.size()), static_cast<int>(r)},
                     std::to_string(row.size()) + " columns instead of " +
                         std::to_string(segment_.columns));
                ok = false;
            }
            for (size_t c = 0; c < row.size(); ++c) {
                if (row[c] < '0' || row[c] > '9') {
                    fail("digits only", {static_cast<int>(c), static_cast<int>(r)},
                         "a cell that is not a tile digit");
                    ok = false;
                }
            }
        }
        return ok;
    }

    // A box on a tile row, clear of solid tiles, with a floor under it.
    void checkStanding(const std::string& what, double x, double y, int width, int height,
                       bool wholeFloor) {
        // Only the first row under the box is tested for solid tiles and spikes, and the row right
        // below it is taken as the floor.
        const Map::Cells cells = Map::cellsUnder(x, y, width, height);
        const int row = cells.firstRow, c0 = cells.firstColumn, c1 = cells.lastColumn;
        // Off a tile row, row + 1 would not be the row under the feet, so the remaining tests are
        // skipped. A y of 576 is exactly 18 rows; 580 leaves 4 over and fails.
        if (std::fmod(y, 32) != 0) {
            fail(what + " on a tile row", {c0, row},
                 "y " + std::to_string(y) + " is not a multiple of 32");
            return;
        }
        for (int c = c0; c <= c1; ++c) {
            if (tiles_.solid(c, row))
                fail(what + " clear of solid tiles", {c, row}, "stands inside a solid tile");
            if (tiles_.at(c, row) == TILE_SPIKES)
                fail(what + " clear of solid tiles", {c, row}, "stands in spikes");
        }
        int floors = 0;
        for (int c = c0; c <= c1; ++c) {
            const int below = tiles_.at(c, row + 1);
            // With wholeFloor each column needs something other than an empty tile below it, and
            // each one lacking it is its own failure. Without it a single solid tile is enough: a
            // box over two columns may hang halfway over a ledge, and only a count of 0 fails,
            // once, after the loop.
            if (wholeFloor ? below != TILE_EMPTY : isSolidCode(below)) {
                ++floors;
            } else if (wholeFloor) {
                fail(what + " on a floor", {c, row + 1}, "nothing under its feet");
            }
        }
        if (!wholeFloor && floors == 0)
            fail(what + " on a floor", {c0, row + 1}, "no solid floor under it");
    }

    void checkStarts() {
        for (size_t i = 0; i < segment_.starts.size(); ++i) {
            const Start& s = segment_.starts[i];
            checkStanding("start " + std::to_string(i), s.x, s.y, Player::kSize, Player::kSize,
                          false);
        }
    }

    void checkWalkers() {
        // Indexed by the enum's value, so the order must follow WalkerKind.
        static const char* const names[] = {"Tackle", "Oni", "Beam_tank"};
        for (const Walker& w : segment_.walkers) {
            const std::string name = std::string(names[static_cast<int>(w.kind)]) + " at (" +
                                     std::to_string(static_cast<int>(w.x)) + ", " +
                                     std::to_string(static_cast<int>(w.y)) + ")";
            // The oni tests walls and ledges with its body column only.
            const Body body = bodyOf(w);
            const size_t before = report_.failures.size();
            checkStanding("walker " + name, body.x, w.y, body.width, body.height, true);
            // checkStanding() returns nothing; a longer failure list shows that it found
            // something. Room measured around a badly placed walker would only add failures that
            // follow from the first.
            if (report_.failures.size() != before) continue;
            // Room to pace: the run of columns with a floor under them and no wall
            // in the walker's row, around its body.
            const Map::Cells cells = Map::cellsUnder(body.x, w.y, body.width, body.height);
            const int row = cells.firstRow, c0 = cells.firstColumn, c1 = cells.lastColumn;
            // A column counts when its cell lies inside the grid and is not solid, and the cell
            // below it is not empty. The inside test also bounds the two loops that use this.
            auto open = [&](int c) {
                return tiles_.inside(c, row) && !tiles_.solid(c, row) &&
                       tiles_.at(c, row + 1) != TILE_EMPTY;
            };
            // The body's own columns have just passed checkStanding(), so the run starts with them
            // and grows outward. A body in column 5 with columns 4, 6 and 7 open gives 4 to 7,
            // four tiles, which is just enough; three would fail.
            int left = c0, right = c1;
            while (open(left - 1))
                --left;
            while (open(right + 1))
                ++right;
            if (right - left + 1 < 4)
                fail("walker " + name + " has room to pace", {c0, row + 1},
                     "a floor of " + std::to_string(right - left + 1) + " tiles");
        }
    }

    void checkLanes() {
        // Indexed by the enum's value, so the order must follow LaneKind.
        static const char* const names[] = {"SwordMan", "Flying_beam", "Beam_wide"};
        for (const LaneEnemy& e : segment_.lanes) {
            const std::string name = std::string(names[static_cast<int>(e.kind)]) + " at (" +
                                     std::to_string(static_cast<int>(e.x)) + ", " +
                                     std::to_string(static_cast<int>(e.y)) + ")";
            const Size size = sizeOf(e.kind);
            const Map::Cells cells = Map::cellsUnder(e.x, e.y, size.width, size.height);
            const int row = cells.firstRow, c0 = cells.firstColumn, c1 = cells.lastColumn;
            if (std::fmod(e.y, 32) != 0) {
                fail("lane of " + name + " on a tile row", {c0, row}, "y is not a multiple of 32");
                continue;
            }
            // A barrier closes a lane as a solid tile does, though it is not asked of
            // isSolidCode() here.
            auto wall = [&](int c) {
                return tiles_.solid(c, row) || tiles_.at(c, row) == TILE_BARRIER;
            };
            bool blocked = false;
            for (int c = c0; c <= c1; ++c) {
                if (wall(c)) {
                    fail("lane of " + name + " is open", {c, row},
                         "the enemy starts inside a wall");
                    blocked = true;
                }
            }
            // From inside a wall no lane can be measured.
            if (blocked) continue;
            int left = c0, right = c1;
            // The edge test ends the scan of a lane that has no wall on this side; the closed
            // rules below then report it.
            while (left - 1 >= 0 && !wall(left - 1))
                --left;
            while (right + 1 < segment_.columns && !wall(right + 1))
                ++right;
            // The scan enters column 0 only when no wall is there, so ending on it means the lane
            // runs out of the grid. The right side works the same way with the last column.
            if (left == 0 && !wall(0))
                fail("lane of " + name + " closed", {0, row}, "no wall or code 9 to its left");
            if (right == segment_.columns - 1 && !wall(right))
                fail("lane of " + name + " closed", {right, row}, "no wall or code 9 to its right");
            // Asked only of a lane that ends before both edge columns, so an open lane is reported
            // as open and not as short too. Walls in columns 3 and 7 leave 4 to 6, three tiles,
            // which fails.
            if (left > 0 && right < segment_.columns - 1 && right - left + 1 < 4)
                fail("lane of " + name + " has room to patrol", {c0, row},
                     "a lane of " + std::to_string(right - left + 1) + " tiles");
            // The sword man walks on past the end of a floor; its lane needs one
            // all along, or it would pace in the air.
            if (e.kind == LaneKind::SwordMan) {
                for (int c = std::max(left, 0); c <= right; ++c) {
                    // Any code but empty counts as floor here, and the first gap is enough to
                    // report.
                    if (tiles_.at(c, row + 1) == TILE_EMPTY) {
                        fail("lane of " + name + " has a floor", {c, row + 1},
                             "a gap under the lane");
                        break;
                    }
                }
            }
        }
    }

    // Traces each turning wheel around its whole circle and tests the cells its box passes over,
    // then tests the resting place of each flying wheel with a margin of one tile.
    void checkWheels() {
        for (const Wheel& w : segment_.wheels) {
            std::set<std::pair<int, int>> cells;
            // A radius of 0 leaves one position to test. Otherwise 256 positions lie about 0.025
            // times the radius apart: some 2.5 pixels for a radius of 100, far less than a tile,
            // so the trace does not jump over one.
            const int steps = w.radius > 0 ? 256 : 1;
            for (int i = 0; i < steps; ++i) {
                const double a = 2 * M_PI * i / steps;
                const double x = w.centerX + w.radius * std::cos(a);
                const double y = w.centerY + w.radius * std::sin(a);
                // The leading :: picks the enemy's class; plain Wheel in this namespace is the
                // segment's record with its centre and radius. The point on the circle is used as
                // the box's x and y, not as its middle.
                const Map::Cells under = Map::cellsUnder(x, y, ::Wheel::kSize, ::Wheel::kSize);
                for (int r = under.firstRow; r <= under.lastRow; ++r) {
                    for (int c = under.firstColumn; c <= under.lastColumn; ++c)
                        cells.insert({c, r});
                }
            }
            // The set is sorted by column, then row, so the cell named is the leftmost one struck,
            // and the topmost within that column. The break keeps it to one failure a wheel.
            for (const auto& [c, r] : cells) {
                if (tiles_.solid(c, r)) {
                    fail("wheel turns clear of tiles", {c, r},
                         "the wheel around (" + std::to_string(static_cast<int>(w.centerX)) + ", " +
                             std::to_string(static_cast<int>(w.centerY)) +
                             ") passes through a solid tile");
                    break;
                }
            }
        }
        for (const Hoverer& h : segment_.flyingWheels) {
            const Map::Cells cells =
                Map::cellsUnder(h.x, h.y, Flying_wheel::kSize, Flying_wheel::kSize);
            const int c0 = cells.firstColumn, c1 = cells.lastColumn;
            const int r0 = cells.firstRow, r1 = cells.lastRow;
            // Room to dash: the box and the tiles around it are open.
            for (int r = r0 - 1; r <= r1 + 1; ++r) {
                for (int c = c0 - 1; c <= c1 + 1; ++c) {
                    if (tiles_.solid(c, r)) {
                        fail("flying wheel has room to dash", {c, r},
                             "a solid tile beside the flying wheel at (" +
                                 std::to_string(static_cast<int>(h.x)) + ", " +
                                 std::to_string(static_cast<int>(h.y)) + ")");
                        // The break leaves only the inner loop; moving r past the last row ends
                        // the outer one too, so a flying wheel is reported once.
                        r = r1 + 2;
                        break;
                    }
                }
            }
        }
    }

    // Groups door tiles into doorways with a flood fill, then compares the codes found with those
    // the stage maps, in both directions. The grid walk has to come first, because it fills
    // doorCells_ by way of checkDoorway() and the loops after it read from there.
    void checkDoors() {
        std::vector<std::vector<bool>> seen(segment_.columns,
                                            std::vector<bool>(segment_.rows, false));
        std::set<int> present;
        for (int c = 0; c < segment_.columns; ++c) {
            for (int r = 0; r < segment_.rows; ++r) {
                const int code = tiles_.at(c, r);
                if ((code != TILE_DOOR5 && code != TILE_DOOR6) || seen[c][r]) continue;
                // One doorway: the cells of this code joined side by side.
                std::vector<Cell> cells;
                std::vector<Cell> stack{{c, r}};
                // Marked when pushed, not when popped, so a cell with two neighbours in the
                // doorway cannot enter the stack twice.
                seen[c][r] = true;
                while (!stack.empty()) {
                    const Cell cell = stack.back();
                    stack.pop_back();
                    cells.push_back(cell);
                    const Cell next[] = {{cell.column + 1, cell.row},
                                         {cell.column - 1, cell.row},
                                         {cell.column, cell.row + 1},
                                         {cell.column, cell.row - 1}};
                    for (const Cell& n : next) {
                        if (!tiles_.inside(n.column, n.row) || seen[n.column][n.row]) continue;
                        // Only the same code joins: a door of code 5 right beside one of code 6
                        // makes two doorways, each checked alone.
                        if (tiles_.at(n.column, n.row) != code) continue;
                        seen[n.column][n.row] = true;
                        stack.push_back(n);
                    }
                }
                present.insert(code);
                checkDoorway(code, cells);
            }
        }
        for (int code : segment_.doors) {
            if (!present.count(code))
                fail("door " + std::to_string(code) + " exists", {0, 0},
                     "the stage maps this door but the map has none");
        }
        for (int code : present) {
            // front() is valid here: a code enters present together with a checkDoorway() call
            // that stores at least one cell for it.
            if (std::find(segment_.doors.begin(), segment_.doors.end(), code) ==
                segment_.doors.end())
                fail("only mapped doors", doorCells_[code].front(),
                     "a door of code " + std::to_string(code) +
                         " that this stage does not lead anywhere");
        }
        // The distance runs from the first cell under the player at the start, and one tile of the
        // door in reach is enough. From (10, 20) a door tile at (22, 24) still counts, one at (23,
        // 20) does not.
        for (const DoorNear& near : segment_.doorsNear) {
            const Start& s = segment_.starts.at(near.start);
            const Map::Cells cells = playerCells(s.x, s.y);
            const int sc = cells.firstColumn, sr = cells.firstRow;
            bool found = false;
            for (const Cell& cell : doorCells_[near.code]) {
                if (std::abs(cell.column - sc) <= 12 && std::abs(cell.row - sr) <= 4) found = true;
            }
            // A code with no tiles at all is left out, as there is no door to be far away.
            if (!found && !doorCells_[near.code].empty())
                fail("door " + std::to_string(near.code) + " near start " +
                         std::to_string(near.start),
                     {sc, sr}, "no door of this code within 12 columns and 4 rows of the start");
        }
    }

    // Takes the cells of one doorway. They are added to those already kept for the code, since a
    // map may hold several doorways of it, but the height and floor tests look at this doorway
    // alone.
    void checkDoorway(int code, const std::vector<Cell>& cells) {
        std::vector<Cell>& all = doorCells_[code];
        all.insert(all.end(), cells.begin(), cells.end());
        std::set<std::pair<int, int>> set;
        for (const Cell& cell : cells)
            set.insert({cell.column, cell.row});
        bool tall = false;
        for (const Cell& cell : cells) {
            // A cell with another of the doorway below it is not a foot and needs no floor. For
            // cells (4, 6) and (4, 7) the first makes the door tall and only the second asks for a
            // solid tile, at (4, 8).
            if (set.count({cell.column, cell.row + 1})) tall = true;
            // The lowest cell of each column stands on a floor.
            if (!set.count({cell.column, cell.row + 1}) && !tiles_.solid(cell.column, cell.row + 1))
                fail("door on a floor", cell, "no solid floor under this door tile");
        }
        if (!tall) fail("door two tiles high", cells.front(), "a door of one row");
    }

    void checkRoom() {
        const int last = segment_.rows - 1;
        switch (segment_.room) {
        case RoomKind::Running:
            return;
        case RoomKind::StoneToad:
        case RoomKind::WhiteCrow:
        case RoomKind::Beast: {
            const bool steel = segment_.room == RoomKind::WhiteCrow;
            // The white crow's room must be built of what stops the crow, which is narrower than
            // solid; the other two rooms take any solid code.
            auto holds = [&](int c, int r) {
                const int code = tiles_.at(c, r);
                return steel ? Boss2White::stoppedBy(code) : isSolidCode(code);
            };
            const std::string kind = steel ? "of code 8" : "solid";
            for (int c = 0; c < segment_.columns; ++c) {
                if (!holds(c, 19)) {
                    fail("room floor on row 19 " + kind, {c, 19}, "a gap in the room's floor");
                    break;
                }
            }
            // Each wall is followed down its full height and reports its first gap, so a room
            // gives at most two of these failures.
            for (int c : {0, segment_.columns - 1}) {
                for (int r = 0; r <= last; ++r) {
                    if (!holds(c, r)) {
                        fail("room walls in columns 0 and 19 " + kind, {c, r},
                             "a gap in the room's wall");
                        break;
                    }
                }
            }
            if (steel) checkHeld();
            return;
        }
        case RoomKind::DuskCrow: {
            const Start& s = segment_.starts.front();
            // Each column under the player at the first start needs the floor, not just one as in
            // checkStarts().
            const Map::Cells cells = playerCells(s.x, s.y);
            for (int c = cells.firstColumn; c <= cells.lastColumn; ++c) {
                if (!tiles_.solid(c, 12))
                    fail("nest floor on row 12 under the start", {c, 12}, "no floor");
            }
            // A pit: a column open from the floor row down past the fall line.
            const int deathRow = static_cast<int>(segment_.fallY) / 32 + 1;
            bool pit = false;
            // The two edge columns do not count as pits. The scan goes one row past deathRow, cut
            // off at the grid's last row, and one solid tile on the way rules the column out.
            for (int c = 1; c < segment_.columns - 1 && !pit; ++c) {
                bool open = true;
                for (int r = 12; r <= std::min(deathRow + 1, last); ++r)
                    open = open && !tiles_.solid(c, r);
                pit = pit || open;
            }
            if (!pit)
                fail("nest has pits to the fall line", {0, 12}, "no column open from row 12 down");
            return;
        }
        }
    }

    // The white crow stops only at codes 2 and 8: every cell it can fly to from
    // its start must be closed in by them.
    void checkHeld() {
        // The crow is followed as a single cell, the first under its box, moving one step sideways
        // or up and down. A gap one tile wide therefore counts as a way out.
        const Map::Cells cells =
            Map::cellsUnder(segment_.bossX, segment_.bossY, Boss2White::kSize, Boss2White::kSize);
        const int c0 = cells.firstColumn, r0 = cells.firstRow;
        std::set<std::pair<int, int>> seen{{c0, r0}};
        std::vector<Cell> stack{{c0, r0}};
        while (!stack.empty()) {
            const Cell cell = stack.back();
            stack.pop_back();
            // Cells outside the grid are pushed on purpose: popping one proves a way out.
            // Returning at once also matters because nothing stops the fill out there.
            if (!tiles_.inside(cell.column, cell.row)) {
                fail("white crow held by codes 2 and 8", cell,
                     "the crow could fly out of the room here");
                return;
            }
            const Cell next[] = {{cell.column + 1, cell.row},
                                 {cell.column - 1, cell.row},
                                 {cell.column, cell.row + 1},
                                 {cell.column, cell.row - 1}};
            for (const Cell& n : next) {
                const int code = tiles_.at(n.column, n.row);
                if (tiles_.inside(n.column, n.row) && Boss2White::stoppedBy(code)) continue;
                if (seen.insert({n.column, n.row}).second) stack.push_back(n);
            }
        }
    }

    void search(const Options& options);

  private:
    const Segment& segment_;
    const Grid& grid_;
    Tiles tiles_;
    Report& report_;
    std::map<int, std::vector<Cell>> doorCells_;
};

// One thing the search must reach. The test is asked of the states visited until one passes, and
// that node becomes the end of the route.
struct GoalTest {
    std::string name;
    std::function<bool(Search&, const PlayerState&)> test;
    int doorCode = 0;        // a door the player must leave through with Down
    bool firstStart = false; // asked of the first start only
};

// Builds the list of goals from the segment, runs a fresh Search for each start and writes goals,
// routes and failures into the report. The cells stood on, broken or left at are gathered over all
// starts.
void Checker::search(const Options& options) {
    std::vector<GoalTest> tests;
    for (int code : segment_.doors) {
        tests.push_back({"door " + std::to_string(code),
                         [code](Search& s, const PlayerState& p) {
                             // Touching the door in the air is not enough; the visit hook then
                             // tries Down from this state as well.
                             return s.standing(p) && s.touches(p, code);
                         },
                         code});
    }
    switch (segment_.room) {
    case RoomKind::Running:
        break;
    case RoomKind::StoneToad:
    case RoomKind::WhiteCrow:
    case RoomKind::Beast:
        // 576 is 18 * 32, the row resting on the room's floor in row 19. The nest's floor is row
        // 12, which gives 11 * 32 = 352 below.
        tests.push_back(
            {"floor", [](Search& s, const PlayerState& p) { return s.standing(p) && p.y == 576; }});
        break;
    case RoomKind::DuskCrow:
        tests.push_back(
            {"floor", [](Search& s, const PlayerState& p) { return s.standing(p) && p.y == 352; }});
        break;
    }
    if (segment_.room == RoomKind::Beast) {
        // From a place at y 512 or higher a full jump carries the shot's band
        // into the heights where the beast glides (its box between 224 and 448).
        tests.push_back({"high place", [](Search& s, const PlayerState& p) {
                             return s.standing(p) && p.y <= 512;
                         }});
    }
    if (segment_.room == RoomKind::DuskCrow) {
        // The shot's band meets the heights of the crow's glides.
        tests.push_back({"shot band", [](Search& s, const PlayerState& p) {
                             // The comparisons are strict: a band that merely touches the edge of
                             // the glide heights does not count.
                             return s.standing(p) &&
                                    p.y + Player::kShotOffset < Boss2::pathBottom() &&
                                    p.y + Player::kShotBandEnd > Boss2::pathTop();
                         }});
    }

    for (const auto& [c, r] : segment_.hidden) {
        tests.push_back({"hidden room at (" + std::to_string(c) + ", " + std::to_string(r) + ")",
                         [c = c, r = r](Search& s, const PlayerState& p) {
                             // The hidden cell must be among the columns under the player, in the
                             // first row of the box, so standing a row above or below it does not
                             // count.
                             const Map::Cells cells = playerCells(p.x, p.y);
                             return s.standing(p) && cells.firstRow == r &&
                                    cells.firstColumn <= c && c <= cells.lastColumn;
                         },
                         0, true});
    }

    std::set<std::pair<int, int>> stood;
    std::set<std::pair<int, int>> leftAt;
    std::set<std::pair<int, int>> breakable;
    for (size_t start = 0; start < segment_.starts.size(); ++start) {
        if (options.onlyStart >= 0 && static_cast<int>(start) != options.onlyStart) continue;
        // The search gets a segment with this one start, so its own start index is of no use to
        // the report and is set again from the loop below.
        Segment one = segment_;
        one.starts = {segment_.starts[start]};
        Search search(one, grid_, options);
        std::vector<Goal> goals(tests.size());
        // -1 means not met yet, -2 not asked of this start, and 0 or more is the node that met the
        // goal.
        std::vector<int> goalNodes(tests.size(), -1);
        size_t met = 0, wanted = 0;
        for (size_t g = 0; g < tests.size(); ++g) {
            goals[g].name = tests[g].name;
            goals[g].start = static_cast<int>(start);
            const bool other = !options.onlyGoal.empty() && tests[g].name != options.onlyGoal;
            if ((tests[g].firstStart && start > 0) || other) {
                goalNodes[g] = -2; // not asked of this start
            } else {
                ++wanted;
            }
        }
        SearchHooks hooks;
        // True once the goals asked of this start are all met; a start with none to meet answers
        // true on its first call.
        hooks.visit = [&](int node) {
            const PlayerState p = search.state(node);
            if (search.standing(p))
                stood.insert({static_cast<int>(std::lround(p.x)) / 32, static_cast<int>(p.y) / 32});
            for (size_t g = 0; g < tests.size(); ++g) {
                // Skips goals already met or not asked, so the first node that passes is kept.
                if (goalNodes[g] != -1 || !tests[g].test(search, p)) continue;
                if (tests[g].doorCode != 0) {
                    // Down in this place must really take the player out.
                    Keys down;
                    // One frame with Down alone. If it does not lead out by this door the goal
                    // stays open, and a later state at the same door may still meet it.
                    down.down = true;
                    PlayerState after;
                    int exitCode = -1;
                    search.step(p, down, after, exitCode);
                    if (exitCode != tests[g].doorCode) continue;
                }
                goalNodes[g] = node;
                ++met;
            }
            return met == wanted;
        };
        hooks.leftGrid = [&](int node) {
            const PlayerState p = search.state(node);
            // floor() puts x -10 in column -1, where a plain cast would give 0, inside the grid.
            // The clamp folds all places further out into the border cells, so x -100 is column -1
            // too and is not reported as another place.
            const int c = std::clamp(static_cast<int>(std::floor(p.x / 32)), -1, segment_.columns);
            const int r = std::clamp(static_cast<int>(std::floor(p.y / 32)), -1, segment_.rows);
            // leftAt is shared by the starts, so a segment gets at most three of these failures
            // however often the player leaves.
            if (leftAt.insert({c, r}).second && leftAt.size() <= 3)
                fail(segment_.fallLine ? "player stays in the grid" : "closed map", {c, r},
                     "the player's box leaves the grid from start " + std::to_string(start));
        };
        search.run(hooks);
        report_.states += static_cast<long>(search.nodeCount());
        report_.layers += search.layerCount();
        for (const Cell& cell : search.brokenCells())
            breakable.insert({cell.column, cell.row});

        for (size_t g = 0; g < tests.size(); ++g) {
            Goal& goal = goals[g];
            if (goalNodes[g] == -2) continue;
            if (goalNodes[g] < 0) {
                const Start& s = segment_.starts[start];
                fail(goal.name + " reachable from start " + std::to_string(start),
                     {playerCells(s.x, s.y).firstColumn, playerCells(s.x, s.y).firstRow},
                     "the search found no way there (" + std::to_string(search.nodeCount()) +
                         " states, " + std::to_string(search.layerCount()) + " worlds)");
                // An unmet goal is kept in the report as well, with met still false and no route.
                report_.goals.push_back(goal);
                continue;
            }
            goal.met = true;
            goal.route = search.routeTo(goalNodes[g]);
            // Set to the index in the full segment, which is what replay() looks up.
            goal.route.start = static_cast<int>(start);
            // Parents lead from the goal back to the start, whose parent is negative, so the path
            // is collected backwards and then turned round.
            for (int i = goalNodes[g]; i >= 0; i = search.node(i).parent)
                goal.path.push_back({search.node(i).x, search.node(i).y});
            std::reverse(goal.path.begin(), goal.path.end());
            report_.goals.push_back(goal);
        }
    }
    // Coming from a set, the cells go out without duplicates, sorted by column and then row.
    for (const auto& [c, r] : stood)
        report_.stoodOn.push_back({c, r});
    for (const auto& [c, r] : breakable)
        report_.breakable.push_back({c, r});
}

} // namespace

// The oni's size is that of its picture, wider or narrower than the column it walks with; bodyOf()
// gives that one.
Size sizeOf(WalkerKind kind) {
    if (kind == WalkerKind::Oni) return {Oni::kPictureWidth, Oni::kHeight};
    const int side = kind == WalkerKind::Tackle ? Tackle::kSize : Beam_tank::kSize;
    return {side, side};
}

Size sizeOf(LaneKind kind) {
    const int side = kind == LaneKind::SwordMan     ? SwordMan::kSize
                     : kind == LaneKind::FlyingBeam ? Flying_beam::kSize
                                                    : Beam_wide::kSize;
    return {side, side};
}

void startServices() {
    HeadlessGame::start();
}

// A file that cannot be opened gives an empty grid, which checkFormat() then reports as a wrong
// map size. Bytes after the last wanted row are ignored.
Grid readGrid(const std::string& path, int columns, int rows) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    Grid grid;
    // Each line holds the cells and two line-end bytes.
    for (int r = 0; r < rows; ++r) {
        // With 88 columns a row takes 90 bytes, so row 3 starts at byte 270. Were the lines to end
        // in one byte, each later row would start a cell further along and its line end would show
        // up as a cell that is no digit.
        const size_t at = static_cast<size_t>(r) * (columns + 2);
        if (at >= bytes.size()) break;
        // A file that stops inside a row gives a short last row, again caught as a wrong size.
        grid.push_back(bytes.substr(at, std::min<size_t>(columns, bytes.size() - at)));
    }
    return grid;
}

Report check(const Segment& segment, const Grid& grid, const Options& options) {
    Report report;
    report.segment = segment.name;
    Checker checker(segment, grid, report);
    // The checks after this rely on a grid of the segment's size.
    if (!checker.checkFormat()) return report;
    checker.checkStarts();
    checker.checkWalkers();
    checker.checkLanes();
    checker.checkWheels();
    checker.checkDoors();
    checker.checkRoom();
    checker.search(options);
    return report;
}

// Plays a route on the live stage and then presses Down for one frame. Returns the stage's exit
// code after that, or -1 as soon as the player loses a life or drops below the fall line on the
// way. A start index the segment does not have makes at() throw.
int replay(const Segment& segment, const Grid& grid, const Route& route, bool backwards) {
    startServices();
    Segment one = segment;
    one.starts = {segment.starts.at(route.start)};
    Options options;
    Search world(one, grid, options); // builds the stage, the map and the player
    Player& player = *obj.currentPlayer;
    const Start& start = one.starts.front();
    // Placed by hand at the exact start, facing included, so that the replay begins where the
    // route does.
    player.x = start.x;
    player.y = start.y;
    player.facingRight = start.facingRight;

    Input& input = *obj.services.input;
    // Both arrays are cleared, or keys held at the end of an earlier replay would count in this
    // one.
    std::fill(std::begin(input.keys), std::end(input.keys), 0);
    std::fill(std::begin(input.prevKeys), std::end(input.prevKeys), 0);
    Stage& stage = *obj.currentStage;
    // The value the loop compares with after each frame: any other count means the route failed.
    obj.services.main->life = 3;
    auto frame = [&](const Keys& keys) {
        // The old keys must be copied before the new ones are set, since a key that is down now
        // and was up in prevKeys is a fresh press.
        std::copy(std::begin(input.keys), std::end(input.keys), std::begin(input.prevKeys));
        std::fill(std::begin(input.keys), std::end(input.keys), 0);
        input.keys[KEY_LEFT] = keys.left;
        input.keys[KEY_RIGHT] = keys.right;
        input.keys[KEY_Z] = keys.z;
        input.keys[KEY_X] = keys.x;
        input.keys[KEY_DOWN] = keys.down;
        // The update walk of the frame loop: the map, the player and its shots;
        // or, to try the other order, the same objects from the highest address.
        if (backwards) {
            // A shot made in this walk is not updated until the next one, as
            // when it lands before the cursor in the game's walk.
            const std::vector<All*> objects(obj.objectRegistry.rbegin(), obj.objectRegistry.rend());
            for (All* object : objects) {
                // An earlier update in this walk may have taken the object out of the registry,
                // and the copied list would still point to it.
                if (obj.objectRegistry.count(object) != 0) object->update();
            }
            return;
        }
        stage.updateWalk();
    };
    frame(Keys()); // the stage's first frame, before the route's keys
    for (const Keys& keys : route.frames) {
        frame(keys);
        if (obj.services.main->life != 3) return -1;
        if (segment.fallLine && player.y > segment.fallY) return -1;
    }
    Keys down;
    down.down = true;
    // Door routes end in front of the door, so this last frame is what leaves the stage.
    frame(down);
    return stage.exitCode;
}

std::string describe(const Report& report) {
    std::ostringstream out;
    for (const Failure& f : report.failures)
        out << report.segment << ": FAIL " << f.rule << " at cell " << cellText(f.cell) << ": "
            << f.detail << "\n";
    for (const Goal& g : report.goals) {
        // Unmet goals already have a failure line of their own above.
        if (!g.met) continue;
        out << report.segment << ": " << g.name << " from start " << g.start << " in "
            << g.route.frames.size() << " frames\n";
    }
    out << report.segment << ": " << report.states << " states, " << report.layers << " worlds, "
        << report.failures.size() << " failures\n";
    return out.str();
}

} // namespace levelcheck
