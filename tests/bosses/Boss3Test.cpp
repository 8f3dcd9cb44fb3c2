#include <cmath>

#include "bosses/Boss3.h"
#include "enemies/Beam_wide.h"
#include "enemies/SwordMan.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "player/Player.h"
#include "support/Alive.h"
#include "support/TestWorld.h"

using testworld::alive;
using testworld::newSince;

namespace {

class Boss3Fight : public testworld::World {
  protected:
    void SetUp() override {
        World::SetUp();
        buildMap(std::vector<std::string>(20, std::string(20, '0')));
        player = new Player(600, 40, true);
        boss = new Boss3();
    }
    void run(int updates) {
        for (int i = 0; i < updates; ++i)
            boss->update();
    }
    // Past the opening, at the end of a glide that holds it at (x, y): only
    // the attacks move anything.
    void park(double x, double y) {
        boss->tick = 5;
        boss->x = boss->startX = boss->targetX = x;
        boss->y = boss->startY = boss->targetY = y;
        boss->step = boss->duration = 120;
    }
    void placePlayer(double x, double y) {
        player->x = x;
        player->y = y;
    }

    Player* player = nullptr;
    Boss3* boss = nullptr;
};

TEST_F(Boss3Fight, StandsStillForItsOpeningButCanBeShot) {
    // Far away and far above: every attack but growth would fire.
    placePlayer(0, 0);
    boss->onHit();
    for (int i = 0; i < 180; ++i) {
        boss->update();
        ASSERT_EQ(boss->x, 320);
        ASSERT_EQ(boss->y, 320);
    }
    EXPECT_EQ(boss->tick, 0);
    EXPECT_EQ(obj.enemyRegistry.size(), 1u);
    EXPECT_EQ(boss->hitPoints, 39);
    boss->update();
    EXPECT_EQ(alive<SonicBoom>().size(), 1u);
    EXPECT_EQ(alive<WideBeam>().size(), 25u);
}

TEST_F(Boss3Fight, GlidesOneHundredAndTwentyUpdatesAndEndsEachGlideWithADrip) {
    headless::seedRandom(12345);
    run(180);
    for (int glide = 0; glide < 6; ++glide) {
        SCOPED_TRACE(glide);
        const double fromX = boss->x;
        const double fromY = boss->y;
        for (int i = 1; i < 120; ++i) {
            boss->update();
            ASSERT_TRUE(alive<Drip>().size() == static_cast<size_t>(glide)) << i;
        }
        EXPECT_EQ(boss->startX, fromX);
        EXPECT_EQ(boss->startY, fromY);
        const double tx = boss->targetX;
        const double ty = boss->targetY;
        EXPECT_TRUE(tx >= 32 && tx <= 480 && tx == std::floor(tx)) << tx;
        EXPECT_TRUE(ty >= 224 && ty <= 352 && ty == std::floor(ty)) << ty;
        EXPECT_EQ(boss->step, 119);

        const auto before = alive<Drip>();
        boss->update();
        EXPECT_NEAR(boss->x, tx, 1e-9);
        EXPECT_NEAR(boss->y, ty, 1e-9);
        EXPECT_EQ(boss->tick, 0);
        const auto drips = newSince<Drip>(before);
        ASSERT_EQ(drips.size(), 1u);
        const Drip& drip = *drips[0];
        ASSERT_TRUE(drip.variant >= 0 && drip.variant <= 2);
        EXPECT_EQ(drip.x, boss->x + 24 + 32 * drip.variant);
        EXPECT_EQ(drip.y, boss->y + 32);
    }
}

TEST_F(Boss3Fight, ThrowsASonicBoomOnlyAtAWandererMoreThan320PixelsAway) {
    struct Case {
        double px, py;
        bool throws;
        double boomX, vx;
    };
    park(320, 320);
    for (const Case c :
         {Case{0, 320, false, 0, 0}, Case{-0.5, 320, true, 288, -5}, Case{320, 0, false, 0, 0},
          Case{320, -1, true, 320, 5}, Case{700, 320, true, 320, 5}}) {
        SCOPED_TRACE(c.px + c.py);
        placePlayer(c.px, c.py);
        boss->boomBlocked = false;
        const auto before = alive<SonicBoom>();
        boss->update();
        const auto booms = newSince<SonicBoom>(before);
        ASSERT_EQ(booms.size(), c.throws ? 1u : 0u);
        if (!c.throws) continue;
        EXPECT_EQ(booms[0]->x, c.boomX);
        EXPECT_EQ(booms[0]->y, 320 + 32);
        EXPECT_EQ(booms[0]->vx, c.vx);
    }
}

TEST_F(Boss3Fight, ThrowsTheNextBoomNoSoonerThanTwoSecondsLater) {
    park(320, 320);
    placePlayer(0, 320 - 100);
    std::vector<size_t> counts;
    boss->update();
    counts.push_back(alive<SonicBoom>().size());
    headless::advanceClock(1999);
    boss->update();
    counts.push_back(alive<SonicBoom>().size());
    headless::advanceClock(1);
    boss->update(); // the block lifts at the end of this update
    counts.push_back(alive<SonicBoom>().size());
    boss->update();
    counts.push_back(alive<SonicBoom>().size());
    EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 1, 2}));
}

TEST_F(Boss3Fight, FiresAFanAtAWandererMoreThanThreeBoxHeightsAboveOrBelow) {
    struct Case {
        double py;
        bool fires;
    };
    park(320, 320);
    for (const Case c : {Case{320 + 192, false}, Case{320 + 193, true}, Case{320 - 192, false},
                         Case{320 - 193, true}}) {
        SCOPED_TRACE(c.py);
        placePlayer(320, c.py);
        boss->fanBlocked = false;
        const auto before = alive<WideBeam>();
        boss->update();
        const auto fan = newSince<WideBeam>(before);
        ASSERT_EQ(fan.size(), c.fires ? 25u : 0u);
        if (!c.fires) continue;
        // Five waves 0.1 s apart of five beams pointing 30 to 150 degrees below
        // the horizontal, all from the bottom of the body, 104 pixels in.
        std::vector<int> perWave(5), perAngle(5);
        for (const WideBeam* beam : fan) {
            EXPECT_EQ(beam->x, 320 + 104);
            EXPECT_EQ(beam->y, 320 + 64);
            const int j = static_cast<int>(std::lround(beam->angle / 0.5233333333333334)) - 1;
            const int i = static_cast<int>(std::lround(beam->delay * 10));
            ASSERT_TRUE(j >= 0 && j < 5 && i >= 0 && i < 5);
            EXPECT_EQ(beam->angle, (j + 1) * 0.5233333333333334);
            EXPECT_EQ(beam->delay, 0.1 * i);
            EXPECT_EQ(beam->vx, 2 * std::cos(beam->angle));
            EXPECT_EQ(beam->vy, 2 * std::sin(beam->angle));
            perWave[i] += 1;
            perAngle[j] += 1;
        }
        EXPECT_EQ(perWave, std::vector<int>(5, 5));
        EXPECT_EQ(perAngle, std::vector<int>(5, 5));
    }
}

TEST_F(Boss3Fight, AGrownBoxRaisesTheFanThresholdAndLowersItsOrigin) {
    park(320, 320);
    placePlayer(320, 320 + 100);
    boss->update();
    ASSERT_EQ(boss->h, 96);
    placePlayer(320, 320 + 288);
    boss->update();
    EXPECT_TRUE(alive<WideBeam>().empty());
    placePlayer(320, 320 + 289);
    boss->update();
    const auto fan = alive<WideBeam>();
    ASSERT_EQ(fan.size(), 25u);
    EXPECT_EQ(fan[0]->y, 320 + 96);
}

TEST_F(Boss3Fight, GrowsForHalfASecondWhenTheWandererComesClose) {
    park(320, 320);
    placePlayer(320 + 127, 320);
    const int grewAt = nowMilliseconds();
    boss->update();
    EXPECT_TRUE(boss->enlarged);
    EXPECT_EQ(boss->h, 96);
    headless::advanceClock(499);
    boss->update();
    EXPECT_EQ(boss->h, 96);
    EXPECT_EQ(boss->enlargeTime, grewAt); // not renewed while it lasts
    headless::advanceClock(1);
    boss->update();
    EXPECT_FALSE(boss->enlarged);
    EXPECT_EQ(boss->h, 64);
    boss->update(); // still close: grows again at once
    EXPECT_TRUE(boss->enlarged);
    EXPECT_EQ(boss->enlargeTime, grewAt + 500);

    // At 128 pixels it does not grow.
    park(320, 320);
    boss->enlarged = false;
    boss->h = 64;
    placePlayer(320 + 128, 320);
    boss->update();
    EXPECT_FALSE(boss->enlarged);
}

TEST_F(Boss3Fight, DripsFallFasterAndFasterUntilASolidTile) {
    Drip* drip = new Drip(100, 0, 1);
    for (int n = 1; n <= 20; ++n) {
        drip->update();
        ASSERT_EQ(drip->y, n * (n - 1) / 2.0);
    }
    drip->onHit(); // shots pass through
    EXPECT_EQ(alive<Drip>().size(), 1u);

    struct Case {
        char code;
        bool stops;
    };
    for (const Case c :
         {Case{'1', true}, Case{'2', true}, Case{'3', false}, Case{'4', false}, Case{'5', false},
          Case{'6', false}, Case{'7', true}, Case{'8', true}, Case{'9', false}}) {
        SCOPED_TRACE(c.code);
        stage->cleanUp();
        std::vector<std::string> rows(20, std::string(20, '0'));
        rows[15][3] = c.code; // the cell at x 96 to 127, y 480 to 511
        buildMap(rows);
        player = new Player(600, 40, true);
        new Drip(100, 0, 0);
        // 465 pixels after 31 updates: the first that reaches row 15.
        for (int n = 1; n <= 30; ++n)
            alive<Drip>()[0]->update();
        ASSERT_EQ(alive<Drip>().size(), 1u);
        alive<Drip>()[0]->update();
        EXPECT_EQ(alive<Drip>().empty(), c.stops);
    }
}

} // namespace
