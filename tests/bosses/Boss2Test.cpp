#include <cmath>

#include "assets/Graphic.h"
#include "bosses/Boss2.h"
#include "player/Player.h"
#include "support/Alive.h"
#include "support/Seen.h"
#include "support/TestWorld.h"
#include "world/Geometry.h"

using testworld::alive;
using testworld::newSince;

namespace {

class Boss2Fight : public testworld::World {
  protected:
    void SetUp() override {
        World::SetUp();
        buildMap(std::vector<std::string>(17, std::string(20, '0')));
        player = new Player(300, 400, true);
        boss = new Boss2();
    }
    void run(int updates) {
        for (int i = 0; i < updates; ++i)
            boss->update();
    }

    Player* player = nullptr;
    Boss2* boss = nullptr;
};

// Which of its seven poses the boss shows, or -1 for none of them.
int shownPose(Boss2& boss) {
    const Graphic& graphic = *obj.services.graphic;
    return testworld::shownPicture(boss, {0, 1, 2, 3, 4, 5, 6}, [&](int pose) {
        drawImage(screenX(boss.x), screenY(boss.y), graphic.boss2black[pose], 1);
    });
}

// The whole flight: each keyframe starts its glide from where the boss stands,
// eases out of it and into its target, arrives when its duration is up and
// holds still until the next keyframe, showing the keyframe's pose.
TEST_F(Boss2Fight, FliesItsKeyframesAtTheirTicks) {
    struct Key {
        int tick;
        double targetX; // NAN: the boss's own x (a lift)
        double targetY; // relative to the boss's y when targetX is NAN
        int duration;
        int pose;
    };
    // The wanderer stands at (300, 400): dives aim at (284, 384).
    const Key flight[] = {
        {0, 288, 96, 120, 0},     {120, 64, 64, 60, 0},     {180, 32, 352, 60, 4},
        {240, 544, 352, 120, 0},  {360, 512, 64, 60, 2},    {420, 64, 64, 240, 3},
        {660, 284, 384, 60, 0},   {720, NAN, -16, 60, 6},   {780, 512, 64, 60, 0},
        {840, 544, 352, 60, 4},   {900, 32, 352, 120, 0},   {1020, 64, 192, 60, 2},
        {1080, 512, 192, 240, 3}, {1320, 284, 384, 60, 0},  {1380, NAN, -16, 60, 6},
        {1440, 284, 384, 60, 0},  {1500, NAN, -32, 120, 6},
    };
    // The second time round shows that the flight starts again at frame 1620.
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (const Key& key : flight) {
            SCOPED_TRACE(testing::Message() << "cycle " << cycle << ", tick " << key.tick);
            const double fromX = boss->x;
            const double fromY = boss->y;
            if (cycle == 0 && key.tick == 0) {
                EXPECT_EQ(fromX, 288);
                EXPECT_EQ(fromY, -64);
            }
            const double toX = std::isnan(key.targetX) ? fromX : key.targetX;
            const double toY = std::isnan(key.targetX) ? fromY + key.targetY : key.targetY;
            for (int step = 1; step <= key.duration; ++step) {
                run(1);
                const double c = std::cos(step * kPi / key.duration);
                ASSERT_NEAR(boss->x, c * (fromX - toX) * 0.5 + (fromX + toX) * 0.5, 1e-9) << step;
                ASSERT_NEAR(boss->y, c * (fromY - toY) * 0.5 + (fromY + toY) * 0.5, 1e-9) << step;
                if (step == 1) EXPECT_EQ(shownPose(*boss), key.pose);
            }
            const int next = (&key == &flight[16]) ? 1620 : (&key)[1].tick;
            run(next - key.tick - key.duration);
            EXPECT_NEAR(boss->x, toX, 1e-9);
            EXPECT_NEAR(boss->y, toY, 1e-9);
        }
    }
}

TEST_F(Boss2Fight, DropsTwelveShotsInEachSweep) {
    std::vector<int> shotTicks;
    for (int t = 0; t < 1620; ++t) {
        const auto before = alive<EnemyShot>();
        const double fromX = boss->x;
        const double fromY = boss->y;
        run(1);
        const auto fresh = newSince<EnemyShot>(before);
        ASSERT_LE(fresh.size(), 1u);
        if (fresh.empty()) continue;
        shotTicks.push_back(t);
        const EnemyShot& shot = *fresh[0];
        // Centred 8 pixels left or right of the middle of the bottom edge, at
        // the position before this frame's move.
        const double offset = (t % 40 == 0) ? 24 : 40;
        EXPECT_EQ(shot.x, fromX + offset - 8) << t;
        EXPECT_EQ(shot.y, fromY + 64 - 8) << t;
        // Straight down: fast in the first sweep, slow in the second.
        fresh[0]->update();
        EXPECT_DOUBLE_EQ(shot.x, fromX + offset - 8) << t;
        EXPECT_NEAR(shot.y, fromY + 64 - 8 + (t < 1000 ? 4.0 : 2.0), 1e-9) << t;
    }
    std::vector<int> expected;
    for (int t = 420; t < 660; t += 20)
        expected.push_back(t);
    for (int t = 1080; t < 1320; t += 20)
        expected.push_back(t);
    EXPECT_EQ(shotTicks, expected);
}

TEST_F(Boss2Fight, ReadsTheDiveTargetOnceAndMissesAWandererWhoMoves) {
    run(660);
    run(1);
    player->x = 40;
    player->y = 100;
    run(59);
    EXPECT_NEAR(boss->x, 284, 1e-9);
    EXPECT_NEAR(boss->y, 384, 1e-9);
}

TEST_F(Boss2Fight, ShotsVanishOnlyOnceOffTheScreen) {
    stage->viewX = 100;
    stage->viewY = 50;
    struct Case {
        double angle;
        double centerX, centerY;
        int updatesToLeave;
    };
    // Straight down from just above the bottom edge: y - viewY passes 480.
    // Left from the left edge: x - viewX passes -16. Up: y - viewY passes -16.
    // Right: x - viewX passes 640.
    for (const Case c : {Case{kPi / 2, 300, 50 + 476, 4}, Case{kPi, 100 + 8, 200, 5},
                         Case{-kPi / 2, 300, 50 + 8, 5}, Case{0, 100 + 636, 200, 4}}) {
        SCOPED_TRACE(c.angle);
        EnemyShot* shot = new EnemyShot(c.centerX, c.centerY, c.angle, 4.0);
        for (int i = 1; i < c.updatesToLeave; ++i) {
            shot->update();
            ASSERT_EQ(alive<EnemyShot>().size(), 1u) << i;
        }
        shot->update();
        EXPECT_TRUE(alive<EnemyShot>().empty());
    }
}

} // namespace
