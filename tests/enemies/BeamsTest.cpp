// The beam throwers: when they fire (the level and alignment bounds, the reach
// of the fan), what they fire (bursts of five, fans of 25, leaving 100 ms
// apart), the two-second pause after it, and where their projectiles end.
#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include "EnemyWorld.h"
#include "assets/Graphic.h"
#include "bosses/Boss3.h"
#include "enemies/Beam_tank.h"
#include "enemies/Beam_wide.h"
#include "enemies/Flying_beam.h"
#include "enemies/SwordMan.h"
#include "enemies/Walking.h"
#include "support/Seen.h"

namespace {

using BeamsTest = EnemyWorld;

// A floor under row 2, so tanks standing at y 64 have ground to drive on.
const std::vector<std::string> kField = {
    "00000000000000000000", "00000000000000000000", "00000000000000000000",
    "11111111111111111111", "00000000000000000000", "00000000000000000000",
};

enum class Burst { None, Left, Right, Down, Up };

// One update of an enemy at (320, 64) walking by vx, with the player at
// (dx, dy) from where the enemy stands after its step.
struct AimCase {
    const char* name;
    double vx, dx, dy;
    Burst flying, tank;
};

// The five beams a burst should have left at the enemy's position (x, y).
void expectBurst(const std::vector<Beam*>& beams, Burst burst, double x, double y) {
    if (burst == Burst::None) {
        EXPECT_TRUE(beams.empty());
        return;
    }
    ASSERT_EQ(beams.size(), 5u);
    const bool horizontal = burst == Burst::Left || burst == Burst::Right;
    const double speed = burst == Burst::Left || burst == Burst::Up ? -2 : 2;
    const double startX = burst == Burst::Left ? x - 16 : burst == Burst::Right ? x + 32 : x + 8;
    const double startY = horizontal ? y + 8 : burst == Burst::Down ? y + 32 : y - 16;
    std::vector<double> delays;
    for (const Beam* beam : beams) {
        EXPECT_DOUBLE_EQ(beam->x, startX);
        EXPECT_DOUBLE_EQ(beam->y, startY);
        EXPECT_DOUBLE_EQ(beam->speed, speed);
        EXPECT_EQ(beam->horizontal, horizontal);
        EXPECT_EQ(beam->w, 16);
        delays.push_back(beam->delay);
    }
    std::sort(delays.begin(), delays.end());
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(delays[i], 0.1 * i);
}

template <class Shooter> void aimOnce(const AimCase& c, Burst expected) {
    Shooter* shooter = new Shooter(320, 64, c.vx);
    new Player(320 + c.vx + c.dx, 64 + c.dy, true);
    shooter->update();
    expectBurst(alive<Beam>(), expected, shooter->x, shooter->y);
}

TEST_F(BeamsTest, BurstsFollowTheLevelAndAlignmentBounds) {
    const AimCase cases[] = {
        {"level ahead, left", -1, -100, 15.9, Burst::Left, Burst::Left},
        {"level ahead, right", 1, 100, -15.9, Burst::Right, Burst::Right},
        {"level behind", -1, 100, 0, Burst::None, Burst::None},
        {"exactly 16 lower is not level", -1, -100, 16, Burst::None, Burst::None},
        {"exactly 16 higher is not level", 1, 100, -16, Burst::None, Burst::None},
        {"below, facing away", 1, -15.9, 100, Burst::Down, Burst::None},
        {"below, exactly 16 to the right", -1, 16, 100, Burst::None, Burst::None},
        {"below, exactly 16 to the left", -1, -16, 100, Burst::None, Burst::None},
        {"exactly 16 higher, facing away", -1, 15.9, -16, Burst::None, Burst::Up},
        {"above, exactly 16 to the left", 1, -16, -100, Burst::None, Burst::None},
    };
    for (const AimCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            SCOPED_TRACE("flying beam");
            buildMap(kField);
            aimOnce<Flying_beam>(c, c.flying);
            stage->cleanUp();
        }
        {
            SCOPED_TRACE("beam tank");
            buildMap(kField);
            aimOnce<Beam_tank>(c, c.tank);
            stage->cleanUp();
        }
    }
}

// Updates every projectile of kind T once at each moment (milliseconds after
// the volley) and counts those that have left (x0, y0).
template <class T>
void expectDeparturesAt(double x0, double y0, const std::vector<std::pair<int, size_t>>& moments) {
    int elapsed = 0;
    for (const auto& [at, moved] : moments) {
        SCOPED_TRACE(testing::Message() << at << " ms");
        headless::advanceClock(at - elapsed);
        elapsed = at;
        size_t count = 0;
        for (T* p : alive<T>()) {
            p->update();
            count += p->x != x0 || p->y != y0;
        }
        EXPECT_EQ(count, moved);
    }
}

TEST_F(BeamsTest, VolleysLeaveOneWaveEveryHundredMilliseconds) {
    buildMap(kField);
    (new Flying_beam(320, 64, 1))->fireBurst(200, 40, 2, true);
    expectDeparturesAt<Beam>(
        200, 40, {{0, 0}, {1, 1}, {100, 1}, {101, 2}, {201, 3}, {301, 4}, {400, 4}, {401, 5}});
    stage->cleanUp();
    buildMap(kField);
    (new Beam_wide(320, 64, 1))->fireFan(200, 40);
    expectDeparturesAt<WideBeam>(
        200, 40, {{0, 0}, {1, 5}, {100, 5}, {101, 10}, {201, 15}, {301, 20}, {401, 25}});
}

// After a volley the enemy stands still for 2000 ms, showing its firing pose
// for the first second and its second pose for the next, only after the burst
// kinds that have them (sideways for the flying beam, upward for the tank);
// otherwise, and once the pause is over, its resting picture.
struct PauseCase {
    const char* name;
    double dx, dy;
    int firstSecond, secondSecond; // the picture shown, by index
};

template <class Shooter>
void pauseAfterBurst(const PauseCase& c, const int* pictures, int restPicture) {
    Shooter* shooter = new Shooter(320, 64, -1);
    Player* player = new Player(319 + c.dx, 64 + c.dy, true);
    shooter->update();
    ASSERT_FALSE(alive<Beam>().empty());
    player->x = 2000; // out of reach from now on
    player->y = 2000;
    const std::vector<int> poses(pictures, pictures + 3);
    const auto shown = [&] {
        return testworld::shownPicture(*shooter, poses, [&](int picture) {
            drawFacing(picture, shooter->x, shooter->y, shooter->vx);
        });
    };
    EXPECT_EQ(shown(), c.firstSecond) << "at once";
    const struct {
        int at, picture;
    } moments[] = {
        {999, c.firstSecond}, {1000, c.secondSecond}, {1999, c.secondSecond}, {2000, restPicture}};
    int elapsed = 0;
    for (const auto& m : moments) {
        SCOPED_TRACE(testing::Message() << m.at << " ms");
        headless::advanceClock(m.at - elapsed);
        elapsed = m.at;
        shooter->update();
        EXPECT_EQ(shown(), m.picture);
        EXPECT_DOUBLE_EQ(shooter->x, 319);
    }
    shooter->update();
    EXPECT_DOUBLE_EQ(shooter->x, 318);
    EXPECT_EQ(shown(), restPicture);
}

TEST_F(BeamsTest, PausesTwoSecondsAfterABurstShowingTheFiringPose) {
    const Graphic& graphic = *obj.services.graphic;
    const PauseCase flying[] = {
        {"sideways", -100, 0, 0, 1},
        {"down", 0, 100, 2, 2},
    };
    const PauseCase tank[] = {
        {"sideways", -100, 0, 0, 0},
        {"up", 0, -100, 2, 1},
    };
    for (const PauseCase& c : flying) {
        SCOPED_TRACE(testing::Message() << "flying beam, " << c.name);
        buildMap(kField);
        pauseAfterBurst<Flying_beam>(c, graphic.flyingBeam, 2);
        stage->cleanUp();
    }
    for (const PauseCase& c : tank) {
        SCOPED_TRACE(testing::Message() << "beam tank, " << c.name);
        buildMap(kField);
        pauseAfterBurst<Beam_tank>(c, graphic.beamTank, 0);
        stage->cleanUp();
    }
}

TEST_F(BeamsTest, TankTurnsBackAtTheEndOfItsFloor) {
    buildMap({"00000000", "00000000", "00111000"});
    Beam_tank* tank = new Beam_tank(128.5, 32, 1);
    placePlayer(0, 1000);
    tank->update();
    EXPECT_DOUBLE_EQ(tank->x, 128);
    EXPECT_DOUBLE_EQ(tank->vx, -1);
}

// One update of a wide beam enemy at (320, 64) walking by vx, with the player
// at (dx, dy) from where it stands after its step.
struct FanCase {
    const char* name;
    double vx, dx, dy;
    bool fires;
};

TEST_F(BeamsTest, FanFiresWithinOneHundredSixtyPixelsAhead) {
    const FanCase cases[] = {
        {"exactly 160 ahead", -1, -160, 0, false},
        {"159.9 ahead", -1, -159.9, 0, true},
        {"close behind", -1, 100, 0, false},
        {"159.9 ahead, right", 1, 159.9, 0, true},
        {"exactly 160 on the diagonal", 1, 96, 128, false},
        {"just within on the diagonal", 1, 96, 127.9, true},
    };
    for (const FanCase& c : cases) {
        SCOPED_TRACE(c.name);
        buildMap(kField);
        Beam_wide* enemy = new Beam_wide(320, 64, c.vx);
        placePlayer(320 + c.vx + c.dx, 64 + c.dy);
        enemy->update();
        EXPECT_EQ(alive<WideBeam>().size(), c.fires ? 25u : 0u);
        stage->cleanUp();
    }
}

TEST_F(BeamsTest, FanSpreadsFiveWavesOverOneHundredTwentyDegrees) {
    for (const double vx : {1.0, -1.0}) {
        SCOPED_TRACE(vx);
        buildMap(kField);
        Beam_wide* enemy = new Beam_wide(320, 64, vx);
        placePlayer(320 + vx + 50 * vx, 64);
        enemy->update();
        const double startX = vx > 0 ? enemy->x + 32 : enemy->x - 16;
        // Each of the five angles appears once in every wave.
        std::vector<std::tuple<double, double, double>> waves; // delay, angle, vy
        for (const WideBeam* beam : alive<WideBeam>()) {
            EXPECT_DOUBLE_EQ(beam->x, startX);
            EXPECT_DOUBLE_EQ(beam->y, 72);
            EXPECT_DOUBLE_EQ(beam->vx, 2 * std::cos(beam->angle));
            EXPECT_DOUBLE_EQ(beam->vy, 2 * std::sin(beam->angle));
            waves.emplace_back(beam->delay, beam->angle, beam->vy);
        }
        ASSERT_EQ(waves.size(), 25u);
        std::sort(waves.begin(), waves.end());
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(std::get<0>(waves[5 * i]), 0.1 * i, 1e-12);
            EXPECT_NEAR(std::get<0>(waves[5 * i + 4]), 0.1 * i, 1e-12);
            const double low = std::get<1>(waves[5 * i]), middle = std::get<1>(waves[5 * i + 2]);
            const double high = std::get<1>(waves[5 * i + 4]);
            EXPECT_NEAR(high - low, 4 * 0.5233333333333334, 1e-12);
            if (vx > 0) {
                EXPECT_EQ(middle, 0.0); // exactly level
            } else {
                // 3.14, not pi: the middle beam drifts very slightly downward.
                EXPECT_NEAR(middle, 3.14, 1e-12);
                EXPECT_GT(std::get<2>(waves[5 * i + 2]), 0);
            }
        }
        stage->cleanUp();
    }
}

TEST_F(BeamsTest, WideBeamEnemyPausesTwoSecondsAfterAFan) {
    buildMap(kField);
    Beam_wide* enemy = new Beam_wide(320, 64, -1);
    Player* player = placePlayer(250, 64);
    enemy->update();
    ASSERT_EQ(alive<WideBeam>().size(), 25u);
    player->x = 2000;
    headless::advanceClock(1999);
    enemy->update();
    EXPECT_DOUBLE_EQ(enemy->x, 319);
    // The update that ends the pause does not move it yet.
    headless::advanceClock(1);
    enemy->update();
    EXPECT_DOUBLE_EQ(enemy->x, 319);
    enemy->update();
    EXPECT_DOUBLE_EQ(enemy->x, 318);
}

// Projectiles end at a solid cell, also while they still wait; beams and fan
// beams also once they have left the grid for good (one that is outside but
// heading back stays), sonic booms never.
struct EndCase {
    const char* name;
    std::function<void()> fire;
    bool remains;
};

TEST_F(BeamsTest, ProjectilesEndInWallsAndBeyondTheGrid) {
    const EndCase cases[] = {
        {"beam waiting inside a wall", [] { new Beam(40, 40, 2, true, 0.4); }, false},
        {"fan beam waiting inside a wall", [] { new WideBeam(40, 40, 2, 0, 0, 0.4); }, false},
        {"beam in a barrier cell", [] { new Beam(70, 40, 2, true, 0.4); }, true},
        {"beam leaving on the right", [] { new Beam(127, 100, 2, true, 0); }, false},
        {"beam left of the grid heading in", [] { new Beam(-40, 100, 2, true, 0); }, true},
        {"beam above the grid heading down", [] { new Beam(70, -40, 2, false, 0); }, true},
        {"fan beam leaving at the bottom", [] { new WideBeam(70, 127, 0, 2, 1.57, 0); }, false},
        {"fan beam above heading up", [] { new WideBeam(70, -17, 0, -2, -1.57, 0); }, false},
        {"sonic boom leaving on the left flies on", [] { new SonicBoom(-15, 0, -2); }, true},
        {"sonic boom right of the grid heading in", [] { new SonicBoom(130, 0, -2); }, true},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        buildMap({"0000", "0190", "0000", "0000"});
        c.fire();
        headless::advanceClock(1);
        stage->updateWalk();
        EXPECT_EQ(obj.enemyRegistry.size(), c.remains ? 1u : 0u);
        stage->cleanUp();
    }
}

// Off the grid nothing stops a sonic boom or a drip: they fly on, frame after
// frame, until the stage's clean-up walk ends them.
TEST_F(BeamsTest, SonicBoomsAndDripsLeavingAnOpenMapFlyOnUntilTheCleanUp) {
    buildMap({"0000", "0000", "0000", "0000"});
    SonicBoom* boom = new SonicBoom(8, 0, -2);
    Drip* drip = new Drip(64, 100, 0);
    for (int frame = 1; frame <= 200; ++frame) {
        stage->updateWalk();
        ASSERT_EQ(obj.enemyRegistry.size(), 2u) << "frame " << frame;
    }
    EXPECT_DOUBLE_EQ(boom->x, 8 - 2 * 200);
    // The drip's first update does not move it; then it falls 1, 2, 3, ...
    EXPECT_DOUBLE_EQ(drip->y, 100 + 199 * 200 / 2);
    stage->cleanUp();
    EXPECT_TRUE(obj.enemyRegistry.empty());
}

} // namespace
