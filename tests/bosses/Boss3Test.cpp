#include <cmath>
#include <functional>
#include <vector>

#include "assets/Graphic.h"
#include "bosses/Boss3.h"
#include "enemies/Beam_wide.h"
#include "enemies/SwordMan.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "player/Player.h"
#include "support/Alive.h"
#include "support/Seen.h"
#include "support/TestWorld.h"
#include "world/Geometry.h"

using testworld::alive;
using testworld::newSince;

namespace {

// Whether the beam shows its picture turned by the angle, as a beam flying
// that way is drawn.
bool drawnTurnedBy(WideBeam& beam, double angle) {
    const int picture = obj.services.graphic->beam[0];
    const auto box = [&](const std::function<void()>& draw) {
        return testworld::seenInBox(beam.x - 16, beam.y - 16, 48, 48, draw);
    };
    return box([&] { beam.draw(); }) == box([&] {
               drawImageRotated(screenX(beam.x + 8), screenY(beam.y + 8), 1.0, angle, picture, 1,
                                1);
           });
}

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
    // Lets every attack's two-second wait and a growth run out, with the
    // wanderer where the boss at (320, 320) neither attacks nor grows.
    void letAttacksRest() {
        headless::advanceClock(2000);
        placePlayer(320 + 200, 320);
        boss->update();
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
    EXPECT_EQ(obj.enemyRegistry.size(), 1u);
    // The first glide and the attacks start with the next update.
    boss->update();
    EXPECT_NE(boss->x, 320);
    EXPECT_EQ(alive<SonicBoom>().size(), 1u);
    EXPECT_EQ(alive<WideBeam>().size(), 25u);
    // The shot during the opening counted: 39 more end the fight.
    for (int i = 0; i < 38; ++i)
        boss->onHit();
    ASSERT_EQ(alive<Boss3>().size(), 1u);
    EXPECT_EQ(stage->exitCode, -1);
    boss->onHit();
    EXPECT_TRUE(alive<Boss3>().empty());
    EXPECT_EQ(stage->exitCode, 5);
}

// Which of the drip pictures the drip shows, or -1 for none of them.
int shownVariant(Drip& drip) {
    const Graphic& graphic = *obj.services.graphic;
    return testworld::shownPicture(drip, {0, 1, 2}, [&](int variant) {
        drawImage(screenX(drip.x), screenY(drip.y), graphic.drip[variant], 1);
    });
}

// Each glide starts where the boss stands, eases out of it and into a random
// whole-pixel point of the room, arrives with its 120th update and lets a drip
// fall from one of three places along the body, which shows the picture of
// that place.
TEST_F(Boss3Fight, GlidesOneHundredAndTwentyUpdatesAndEndsEachGlideWithADrip) {
    headless::seedRandom(12345);
    run(180);
    for (int glide = 0; glide < 6; ++glide) {
        SCOPED_TRACE(glide);
        const double fromX = boss->x;
        const double fromY = boss->y;
        std::vector<double> xs, ys;
        for (int i = 1; i < 120; ++i) {
            boss->update();
            xs.push_back(boss->x);
            ys.push_back(boss->y);
            ASSERT_TRUE(alive<Drip>().size() == static_cast<size_t>(glide)) << i;
        }
        const auto before = alive<Drip>();
        boss->update();
        const double tx = boss->x;
        const double ty = boss->y;
        EXPECT_TRUE(tx >= 32 && tx <= 480 && tx == std::floor(tx)) << tx;
        EXPECT_TRUE(ty >= 224 && ty <= 352 && ty == std::floor(ty)) << ty;
        for (int i = 1; i < 120; ++i) {
            const double c = std::cos(i * kPi / 120);
            ASSERT_NEAR(xs[i - 1], c * (fromX - tx) * 0.5 + (fromX + tx) * 0.5, 1e-9) << i;
            ASSERT_NEAR(ys[i - 1], c * (fromY - ty) * 0.5 + (fromY + ty) * 0.5, 1e-9) << i;
        }

        const auto drips = newSince<Drip>(before);
        ASSERT_EQ(drips.size(), 1u);
        Drip& drip = *drips[0];
        const int place = static_cast<int>(std::lround((drip.x - boss->x - 24) / 32));
        ASSERT_TRUE(place >= 0 && place <= 2) << drip.x - boss->x;
        EXPECT_EQ(drip.x, boss->x + 24 + 32 * place);
        EXPECT_EQ(drip.y, boss->y + 32);
        EXPECT_EQ(shownVariant(drip), place);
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
        letAttacksRest();
        placePlayer(c.px, c.py);
        const auto before = alive<SonicBoom>();
        boss->update();
        const auto booms = newSince<SonicBoom>(before);
        ASSERT_EQ(booms.size(), c.throws ? 1u : 0u);
        if (!c.throws) continue;
        EXPECT_EQ(booms[0]->x, c.boomX);
        EXPECT_EQ(booms[0]->y, 320 + 32);
        // It flies away from the boss, towards the wanderer's side.
        booms[0]->update();
        EXPECT_EQ(booms[0]->x, c.boomX + c.vx);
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
        letAttacksRest();
        placePlayer(320, c.py);
        const auto before = alive<WideBeam>();
        boss->update();
        const auto fan = newSince<WideBeam>(before);
        ASSERT_EQ(fan.size(), c.fires ? 25u : 0u);
        if (!c.fires) continue;
        // Five waves 0.1 s apart of five beams flying 30 to 150 degrees below
        // the horizontal, each drawn along its flight, all from the bottom of
        // the body, 104 pixels in. A beam of wave i first moves in the update
        // 50 + 100 i ms after the fan.
        std::vector<int> perWave(5), perAngle(5);
        const int firedAt = nowMilliseconds();
        for (WideBeam* beam : fan) {
            EXPECT_EQ(beam->x, 320 + 104);
            EXPECT_EQ(beam->y, 320 + 64);
        }
        for (int wave = 0; wave < 5; ++wave) {
            headless::advanceClock(firedAt + 50 + 100 * wave - nowMilliseconds());
            for (WideBeam* beam : fan) {
                const double x = beam->x, y = beam->y;
                beam->update();
                if (x != 320 + 104 || y != 320 + 64 || (beam->x == x && beam->y == y)) continue;
                // First move: its wave and its direction.
                perWave[wave] += 1;
                const double a = std::atan2(beam->y - y, beam->x - x);
                const int j = static_cast<int>(std::lround(a / 0.5233333333333334)) - 1;
                ASSERT_TRUE(j >= 0 && j < 5) << a;
                EXPECT_NEAR(beam->x - x, 2 * std::cos((j + 1) * 0.5233333333333334), 1e-12);
                EXPECT_NEAR(beam->y - y, 2 * std::sin((j + 1) * 0.5233333333333334), 1e-12);
                EXPECT_TRUE(drawnTurnedBy(*beam, (j + 1) * 0.5233333333333334));
                perAngle[j] += 1;
            }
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
    boss->update();
    EXPECT_EQ(boss->h, 96);
    // Not renewed while it lasts, though the wanderer stays close.
    headless::advanceClock(499);
    boss->update();
    EXPECT_EQ(boss->h, 96);
    headless::advanceClock(1);
    boss->update();
    EXPECT_EQ(boss->h, 64);
    boss->update(); // still close: grows again at once, for another half second
    EXPECT_EQ(boss->h, 96);
    headless::advanceClock(499);
    boss->update();
    EXPECT_EQ(boss->h, 96);
    headless::advanceClock(1);
    boss->update();
    EXPECT_EQ(boss->h, 64);

    // At 128 pixels it does not grow.
    letAttacksRest();
    placePlayer(320 + 128, 320);
    boss->update();
    EXPECT_EQ(boss->h, 64);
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
