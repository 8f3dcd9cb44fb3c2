/*
 * Checks the first boss by calling its update() a counted number of times and comparing place,
 * speed, picture and rocks with worked-out values. The fixture builds a room, a wanderer and a
 * boss, and its run() updates nothing but the boss. The counts follow the boss's clock: 160
 * updates of entry, then a pattern of 960 ticks that repeats. A test that needs tick t of the
 * first pattern therefore runs 160 + t updates first, or sets boss->tick itself.
 */
#include <cmath>
#include <cstdlib>

#include "assets/Graphic.h"
#include "bosses/Boss1.h"
#include "player/Player.h"
#include "support/Alive.h"
#include "support/Seen.h"
#include "support/TestWorld.h"
#include "world/Geometry.h"

using testworld::alive;

namespace {

class Boss1Fight : public testworld::World {
  protected:
    void SetUp() override {
        World::SetUp();
        // 20 rows of 20 tiles, 32 pixels each, make a room of 640 by 640 pixels.
        buildMap(std::vector<std::string>(20, std::string(20, '0')));
        player = new Player(100, 576, true);
        boss = new Boss1();
    }
    // Runs the boss alone, so the wanderer stays where the test put it.
    void run(int updates) {
        for (int i = 0; i < updates; ++i)
            boss->update();
    }
    // Which of its three pictures the boss shows.
    int pose() {
        // Each candidate picture is drawn where the boss stands, and the result is the index of
        // the one that matches what the boss draws.
        const int* pictures = obj.services.graphic->boss1;
        return testworld::shownPicture(
            *boss, std::vector<int>(pictures, pictures + 3),
            [&](int picture) { drawImage(screenX(boss->x), screenY(boss->y), picture, 1); });
    }

    Player* player = nullptr;
    Boss1* boss = nullptr;
};

TEST_F(Boss1Fight, DropsFromTheCeilingOntoTheFloorDuringItsEntry) {
    run(103);
    EXPECT_LT(boss->y, 544);
    EXPECT_GT(boss->vy, 0);
    run(1);
    EXPECT_EQ(boss->y, 544);
    EXPECT_EQ(boss->vy, 0);
    // 103 + 1 + 56 = 160 updates, the whole entry.
    run(56);
    EXPECT_EQ(boss->x, 512);
    EXPECT_EQ(boss->y, 544);
    EXPECT_EQ(pose(), 0);
}

TEST_F(Boss1Fight, HopsTowardsTheWandererAndLandsWhereItStood) {
    run(160 + 20);
    EXPECT_EQ(pose(), 1);
    EXPECT_EQ(boss->vx, 0);
    run(1); // u = 20: the hop
    // The boss's centre is at 512 + 32 = 544 and the wanderer's at 100 + 16 = 116; the 428 pixels
    // between them, spread over 80 updates, give 5.35 to the left.
    EXPECT_DOUBLE_EQ(boss->vx, -5.35);
    EXPECT_EQ(boss->vy, -8);
    run(79);
    EXPECT_LT(boss->y, 544);
    run(1); // u = 100: back on the floor, centre over the wanderer's centre
    EXPECT_EQ(boss->y, 544);
    EXPECT_EQ(boss->vx, 0);
    EXPECT_NEAR(boss->x + 32, player->x + 16, 1e-9);
}

TEST_F(Boss1Fight, WallsStopTheDriftButNotTheHop) {
    struct Case {
        double playerX;
        double wallX;
    };
    for (const Case c : {Case{-600, 32}, Case{1200, 544}}) {
        SCOPED_TRACE(c.playerX);
        // Both cases share one boss, so its place, speed and clock go back to the start of the
        // entry.
        boss->x = 512;
        boss->y = 0;
        boss->vx = boss->vy = 0;
        boss->tick = -160;
        player->x = c.playerX;
        // The last of these updates is tick 20, where the hop begins.
        run(160 + 21);
        ASSERT_NE(boss->vx, 0);
        double freeY = boss->y;
        double freeVy = boss->vy;
        // freeY follows a hop that no wall disturbs, gaining 0.2 of speed per update. These 60
        // updates end before the landing at tick 100, so the floor does not come into it.
        for (int i = 0; i < 60; ++i) {
            run(1);
            freeVy += 0.2;
            freeY += freeVy;
            EXPECT_NEAR(boss->y, freeY, 1e-9);
        }
        EXPECT_EQ(boss->x, c.wallX);
        EXPECT_EQ(boss->vx, 0);
    }
}

TEST_F(Boss1Fight, RisesFallsAndStandsStillForTheRain) {
    // Leaves the boss at tick 480, where the rise is about to begin.
    run(160 + 480);
    const double floorY = boss->y;
    run(1);
    EXPECT_EQ(pose(), 2);
    run(159); // end of the rise: speed -4 upwards
    EXPECT_NEAR(boss->vy, -4, 1e-9);
    EXPECT_LT(boss->y, floorY - 300);
    run(80); // the fall brings it back by t = 719
    EXPECT_EQ(boss->y, 544);
    EXPECT_EQ(boss->vx, 0);
    EXPECT_EQ(boss->vy, 0);
}

TEST_F(Boss1Fight, RainsSixteenRocksAtTheSameTicksOfEveryPattern) {
    std::srand(1);
    run(160);
    std::vector<int> ticks[2];
    for (int t = 0; t < 2 * 960; ++t) {
        // Rocks are never updated here, so none falls out of the room and the count can only grow.
        const size_t before = alive<Rock>().size();
        const double bossX = boss->x;
        const double bossY = boss->y;
        run(1);
        const size_t after = alive<Rock>().size();
        if (after != before) {
            EXPECT_EQ(after, before + 1);
            // t / 960 picks the first or second pattern and t % 960 is the tick within it.
            ticks[t / 960].push_back(t % 960);
            // The boss stands still on the floor while it rains.
            EXPECT_EQ(boss->x, bossX);
            EXPECT_EQ(boss->y, bossY);
        }
    }
    std::vector<int> expected;
    // 720, 735 and so on up to 945 make 16 ticks.
    for (int t = 720; t < 960; t += 15)
        expected.push_back(t);
    EXPECT_EQ(ticks[0], expected);
    EXPECT_EQ(ticks[1], expected);
    for (Rock* rock : alive<Rock>()) {
        EXPECT_EQ(rock->y, 0);
        EXPECT_GE(rock->x, 32);
        EXPECT_LE(rock->x, 575);
        EXPECT_TRUE(rock->spin == 0.04 || rock->spin == -0.04);
    }
}

TEST_F(Boss1Fight, DrawsTheSpinBeforeThePlaceOfEachRock) {
    std::srand(1);
    // These are the first two numbers of seed 1. Seeding again below hands the same two to the
    // boss, so the test knows what it will draw.
    const int r1 = std::rand();
    const int r2 = std::rand();
    std::srand(1);
    boss->tick = 720;
    run(1);
    const auto rocks = alive<Rock>();
    ASSERT_EQ(rocks.size(), 1u);
    // The first number chooses the spin, odd for 0.04 and even for -0.04; the second gives an x
    // from 32 to 32 + 543 = 575. Swapping the two draws would break both checks.
    EXPECT_EQ(rocks[0]->spin, r1 % 2 != 0 ? 0.04 : -0.04);
    EXPECT_EQ(rocks[0]->x, 32 + r2 % 544);
}

TEST_F(Boss1Fight, ARockFallsOutOfTheRoomOnItsHundredAndThirteenthUpdateOrBreaksOnAShot) {
    Rock* rock = new Rock(100, 0, -0.04);
    for (int i = 0; i < 112; ++i)
        rock->update();
    ASSERT_EQ(alive<Rock>().size(), 1u);
    EXPECT_LT(rock->y, 640);
    EXPECT_NEAR(rock->angle, -0.04 * 112, 1e-9);
    // This update takes the rock out of the world, so the pointer is not used after it.
    rock->update();
    EXPECT_TRUE(alive<Rock>().empty());

    Rock* shot = new Rock(100, 0, 0.04);
    shot->onHit();
    EXPECT_TRUE(alive<Rock>().empty());
    EXPECT_EQ(obj.enemyRegistry.size(), 1u); // the boss alone
}

} // namespace
