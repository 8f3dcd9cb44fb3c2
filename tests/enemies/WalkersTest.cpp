// Wheels, tackles and onis, the rule every walker shares for walls and ledges,
// and the barrier code 9 that only some enemies respect.
#include <cmath>
#include <functional>

#include "EnemyWorld.h"
#include "assets/Graphic.h"
#include "enemies/Beam_tank.h"
#include "enemies/Beam_wide.h"
#include "enemies/Flying_beam.h"
#include "enemies/Oni.h"
#include "enemies/SwordMan.h"
#include "enemies/Tackle.h"
#include "enemies/Walking.h"
#include "enemies/Wheel.h"
#include "player/PlayerShot.h"
#include "support/Seen.h"
#include "world/Geometry.h"

namespace {

using Walkers = EnemyWorld;

TEST_F(Walkers, WheelStartsOnItsCircleAndMovesBeforeItsFirstPicture) {
    Wheel* circling = new Wheel(100, 50, 16, 0, 0.5);
    Wheel* still = new Wheel(30, 40, 0, 1, 0);
    // Before any update the box already stands at the start angle.
    EXPECT_DOUBLE_EQ(circling->x, 116);
    EXPECT_DOUBLE_EQ(circling->y, 50);
    EXPECT_EQ(circling->w, 21);
    circling->update();
    EXPECT_DOUBLE_EQ(circling->x, 100 + 16 * std::cos(0.5));
    EXPECT_DOUBLE_EQ(circling->y, 50 + 16 * std::sin(0.5));
    // A new picture every 8 of its own updates, whatever the clock says.
    const Graphic& graphic = *obj.services.graphic;
    for (int i = 1; i <= 50; ++i) {
        still->update();
        const int shown = testworld::shownPicture(*still, {0, 1}, [&](int picture) {
            drawImage(screenX(still->x), screenY(still->y), graphic.wheel[picture], 1);
        });
        ASSERT_EQ(shown, (i / 8) % 2) << i;
    }
    EXPECT_DOUBLE_EQ(still->x, 30);
    EXPECT_DOUBLE_EQ(still->y, 40);
}

// The way a walker is drawn facing: 1 right (its picture mirrored), -1 left,
// 0 neither.
template <class T> int drawnFacing(T& walker, int picture) {
    const auto facing = [&](double vx) {
        return testworld::seenInBox(walker.x, walker.y, static_cast<int>(walker.w),
                                    static_cast<int>(walker.h),
                                    [&] { drawFacing(picture, walker.x, walker.y, vx); });
    };
    const std::vector<uint32_t> shown = testworld::seen(walker);
    if (facing(1) == facing(-1)) return 0; // the two look alike: the test cannot tell
    return shown == facing(1) ? 1 : shown == facing(-1) ? -1 : 0;
}

int drawnFacing(Tackle& tackle) {
    return drawnFacing(tackle, obj.services.graphic->tackle[clockFrame(10, 4)]);
}

// One update of a tackle standing on row 1 (y 32) of a small map, or on the row
// boundary at y 31, where its ledge probe lands exactly between two rows: where
// it then stands, and which way it then faces (1 right, -1 left).
struct TackleCase {
    const char* name;
    std::vector<std::string> map;
    double x, y, vx;
    double expectedX;
    int facing;
};

TEST_F(Walkers, TackleTurnsAtWallsAndLedges) {
    const TackleCase cases[] = {
        {"flush against a wall and turned", {"000000", "000001", "111111"}, 127, 32, 2, 128, -1},
        {"snapped back over the last floor tile",
         {"000000", "000000", "001111"},
         64.5,
         32,
         -1,
         64,
         1},
        {"wall and ledge together keep the direction",
         {"000000", "100000", "100000"},
         32.5,
         32,
         -1,
         32,
         -1},
        {"no floor at all", {"000000", "000000", "000000"}, 64, 32, -2, 64, 1},
        {"probe on a row boundary finds no ledge",
         {"000000", "000000", "000000"},
         64,
         31,
         -2,
         62,
         -1},
        {"open floor walks on", {"000000", "000000", "111111"}, 64, 32, -2, 62, -1},
    };
    for (const TackleCase& c : cases) {
        SCOPED_TRACE(c.name);
        buildMap(c.map);
        Tackle* tackle = new Tackle(c.x, c.y, c.vx);
        tackle->update();
        EXPECT_DOUBLE_EQ(tackle->x, c.expectedX);
        EXPECT_EQ(drawnFacing(*tackle), c.facing);
        EXPECT_DOUBLE_EQ(tackle->y, c.y);
        stage->cleanUp();
    }
}

TEST_F(Walkers, TackleWithNoFloorFlipsEveryUpdateInPlace) {
    buildMap({"000000", "000000", "000000"});
    Tackle* tackle = new Tackle(64, 32, -2);
    for (int i = 1; i <= 6; ++i) {
        tackle->update();
        EXPECT_DOUBLE_EQ(tackle->x, 64);
        EXPECT_EQ(drawnFacing(*tackle), i % 2 == 1 ? 1 : -1);
    }
}

TEST_F(Walkers, TackleLeavesTheWallOnTheNextUpdateAndFallsToTheSecondShot) {
    buildMap({"000000", "000001", "111111"});
    Tackle* tackle = new Tackle(127, 32, 2);
    tackle->update();
    tackle->update();
    EXPECT_DOUBLE_EQ(tackle->x, 126);
    tackle->onHit();
    ASSERT_EQ(alive<Tackle>().size(), 1u);
    tackle->update();
    EXPECT_DOUBLE_EQ(tackle->x, 124);
    tackle->onHit();
    EXPECT_TRUE(alive<Tackle>().empty());
}

// The oni's box in each 200 ms step of its cycle, relative to its picture's
// left edge, which moves one pixel left with every update.
struct OniPhase {
    int phase;
    double left, width;
};

TEST_F(Walkers, OniBoxFollowsTheClockCycle) {
    buildMap({"00000000", "00000000", "11111111"});
    const OniPhase phases[] = {{0, 0, 48}, {1, 32, 16}, {2, 32, 48}, {3, 32, 16}};
    Oni* oni = new Oni(64, 32, -1);
    // Before its first update the box is the square at the construction point.
    EXPECT_DOUBLE_EQ(oni->x, 64);
    EXPECT_DOUBLE_EQ(oni->w, 32);
    double pictureLeft = 64;
    for (const OniPhase& p : phases) {
        SCOPED_TRACE(p.phase);
        advanceIntoCycle(800, 200 * p.phase + 100);
        oni->update();
        pictureLeft -= 1;
        EXPECT_DOUBLE_EQ(oni->x, pictureLeft + p.left);
        EXPECT_DOUBLE_EQ(oni->w, p.width);
        EXPECT_DOUBLE_EQ(oni->h, 32);
        // The picture of the step, drawn from that left edge.
        const Graphic& graphic = *obj.services.graphic;
        const auto picture = [&](const std::function<void()>& draw) {
            return testworld::seenInBox(pictureLeft, 32, Oni::kPictureWidth, Oni::kHeight, draw);
        };
        EXPECT_TRUE(picture([&] { oni->draw(); }) == picture([&] {
                        drawImage(screenX(pictureLeft), screenY(32), graphic.oni[p.phase], 1);
                    }));
    }
}

// A player shot that lands on one part of the oni's reach, in one step of the
// cycle: only the step that widens the box over that part is struck.
struct OniShot {
    const char* name;
    int phase;
    double shotLeft; // relative to the picture's left edge, after the shot's move
    bool struck;
};

TEST_F(Walkers, ShotStrikesTheOniOnlyWhereItsBoxReachesNow) {
    const OniShot shots[] = {
        {"left reach, step 0", 0, 4, true},    {"left reach, step 1", 1, 4, false},
        {"left reach, step 2", 2, 4, false},   {"left reach, step 3", 3, 4, false},
        {"right reach, step 2", 2, 60, true},  {"right reach, step 0", 0, 60, false},
        {"right reach, step 1", 1, 60, false}, {"right reach, step 3", 3, 60, false},
        {"body column, step 1", 1, 36, true},
    };
    for (const OniShot& s : shots) {
        SCOPED_TRACE(s.name);
        buildMap({"00000000", "00000000", "00000000", "11111111"});
        Oni* oni = new Oni(96, 64, -1);
        advanceIntoCycle(800, 200 * s.phase + 100);
        oni->update(); // the picture's left edge is now at 95
        // The shot flies 16 pixels rightwards in its update, then tests its box.
        (new PlayerShot(95 + s.shotLeft - 16, 72, true))->update();
        EXPECT_EQ(obj.shotRegistry.empty(), s.struck);
        // A struck oni has three hits left in it, one that was missed four.
        for (int i = 0; i < 3; ++i)
            oni->onHit();
        EXPECT_EQ(alive<Oni>().empty(), s.struck);
        stage->cleanUp();
    }
}

TEST_F(Walkers, OniTurnsOnlyWithItsBodyColumn) {
    // The wall at column 1 lies under the left reach of step 0 but never under
    // the body column, so the oni keeps walking left.
    buildMap({"00000000", "01000000", "11111111"});
    Oni* oni = new Oni(40, 32, -1);
    advanceIntoCycle(800, 100);
    oni->update();
    oni->update();
    EXPECT_DOUBLE_EQ(oni->x, 38);
    // With no floor under its body column it reverses on every update, and so
    // stays where it is (walking on, it would be snapped to x 64 by now).
    stage->cleanUp();
    buildMap({"00000000", "00000000", "00000000"});
    oni = new Oni(96, 32, -1);
    for (int i = 1; i <= 40; ++i) {
        oni->update();
        ASSERT_DOUBLE_EQ(oni->x, 96) << i;
    }
}

// Each walker steps right from x 127 (the oni's body column from 143) into a
// code-9 cell at column 5 of its row, with the player far below and to the
// side so that nothing fires or jumps. One that the barrier stops turns back
// left; the others walk on into it.
template <class T> double movedAfterThreeUpdates(T* walker) {
    const double start = walker->x;
    for (int i = 0; i < 3; ++i)
        walker->update();
    return walker->x - start;
}

struct BarrierCase {
    const char* name;
    std::function<double()> walk; // how far it went
    bool stopped;
};

TEST_F(Walkers, BarrierCodeNineStopsOnlyTheSwordManAndTheBeamEnemies) {
    const BarrierCase cases[] = {
        {"sword man", [] { return movedAfterThreeUpdates(new SwordMan(127, 32, 2)); }, true},
        {"flying beam", [] { return movedAfterThreeUpdates(new Flying_beam(127, 32, 2)); }, true},
        {"wide beam", [] { return movedAfterThreeUpdates(new Beam_wide(127, 32, 2)); }, true},
        {"tackle", [] { return movedAfterThreeUpdates(new Tackle(127, 32, 2)); }, false},
        {"beam tank", [] { return movedAfterThreeUpdates(new Beam_tank(127, 32, 2)); }, false},
        {"oni", [] { return movedAfterThreeUpdates(new Oni(111, 32, 2)); }, false},
    };
    for (const BarrierCase& c : cases) {
        SCOPED_TRACE(c.name);
        buildMap({"00000000", "00000900", "11111111"});
        placePlayer(260, 400);
        const double moved = c.walk();
        if (c.stopped)
            EXPECT_LT(moved, 0);
        else
            EXPECT_GT(moved, 0);
        stage->cleanUp();
    }
}

} // namespace
