// The sword man's jump, climb, throw and freeze, and the sonic boom's flight.
#include "enemies/SwordMan.h"
#include "EnemyWorld.h"

namespace {

using SwordManTest = EnemyWorld;

TEST_F(SwordManTest, JumpRisesFortyFivePixelsAndLandsInTheTwentiethFrame) {
    buildMap({"00000000", "00000000", "00000000", "11111111"});
    SwordMan* man = new SwordMan(128, 64, -0.5);
    placePlayer(128, 64);
    double highest = 64;
    for (int frame = 1; frame <= 19; ++frame) {
        man->update();
        highest = std::min(highest, man->y);
        EXPECT_TRUE(man->jumping) << "frame " << frame;
    }
    EXPECT_DOUBLE_EQ(highest, 64 - 45);
    // Flush with the floor in the 19th frame, overlapping it by 10 in the 20th.
    EXPECT_DOUBLE_EQ(man->y, 64);
    man->update();
    EXPECT_FALSE(man->jumping);
    EXPECT_TRUE(man->landed);
    EXPECT_DOUBLE_EQ(man->y, 64);
    // It walked half a pixel a frame through the jump, and stands still after it.
    EXPECT_DOUBLE_EQ(man->x, 118);
    man->update();
    EXPECT_DOUBLE_EQ(man->x, 118);
}

TEST_F(SwordManTest, AfterLandingLowerItWaitsASecondThenClimbsBack) {
    // It walks on level in the air, so a jump from there falls to the floor
    // at row 5 and lands with its top at 128.
    buildMap({"00000000", "00000000", "00000000", "00000000", "00000000", "11111111"});
    SwordMan* man = new SwordMan(128, 64, -0.5);
    placePlayer(128, 600);
    for (int i = 0; i < 100 && !man->landed; ++i)
        man->update();
    EXPECT_DOUBLE_EQ(man->y, 128);
    headless::advanceClock(999);
    man->update();
    EXPECT_TRUE(man->landed);
    const double x = man->x;
    headless::advanceClock(1);
    int frames = 0;
    do {
        const double before = man->y;
        man->update();
        ++frames;
        if (man->returning) {
            EXPECT_DOUBLE_EQ(man->y, before - 1);
        }
    } while (man->returning);
    EXPECT_DOUBLE_EQ(man->y, 64);
    EXPECT_EQ(frames, 65); // 64 one-pixel steps, then the frame that ends the climb
    EXPECT_DOUBLE_EQ(man->x, x);
}

// One update of a sword man at x 400 walking by vx, with the player dx pixels
// from where the sword man stands after its step, far below it.
struct DistanceCase {
    const char* name;
    double vx, dx;
    bool jumps;
    double boomSpeed; // 0: nothing thrown
};

TEST_F(SwordManTest, JumpsWithinThirtyTwoAndThrowsBeyondThreeHundredTwentyAhead) {
    const DistanceCase cases[] = {
        {"exactly 32 away", -0.5, 32, false, 0},
        {"within 32 ahead", -0.5, -31.5, true, 0},
        {"within 32 behind", -0.5, 31.5, true, 0},
        {"exactly 320 ahead", -0.5, -320, false, 0},
        {"beyond 320 ahead, walking left", -0.5, -320.5, false, -2},
        {"beyond 320 behind, walking left", -0.5, 320.5, false, 0},
        {"beyond 320 ahead, walking right", 0.5, 320.5, false, 2},
        {"beyond 320 behind, walking right", 0.5, -320.5, false, 0},
    };
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        buildMap({"000000000000000", "000000000000000", "000000000000000", "111111111111111"});
        SwordMan* man = new SwordMan(400, 64, c.vx);
        placePlayer(400 + c.vx + c.dx, 2000);
        man->update();
        EXPECT_EQ(man->jumping, c.jumps);
        const std::vector<SonicBoom*> booms = alive<SonicBoom>();
        ASSERT_EQ(booms.size(), c.boomSpeed != 0 ? 1u : 0u);
        EXPECT_EQ(man->coolingDown, c.boomSpeed != 0);
        if (c.boomSpeed != 0) {
            EXPECT_DOUBLE_EQ(booms[0]->x, c.boomSpeed < 0 ? man->x - 32 : man->x + 32);
            EXPECT_DOUBLE_EQ(booms[0]->y, 32);
            EXPECT_DOUBLE_EQ(booms[0]->vx, c.boomSpeed);
            EXPECT_EQ(booms[0]->w, 16);
            EXPECT_EQ(booms[0]->h, 96);
        }
        stage->cleanUp();
    }
}

TEST_F(SwordManTest, FreezesForFourSecondsAfterAThrow) {
    buildMap({"0000", "0000", "0000", "1111"});
    SwordMan* man = new SwordMan(1000, 64, -0.5);
    placePlayer(100, 64);
    man->update();
    ASSERT_EQ(alive<SonicBoom>().size(), 1u);
    headless::advanceClock(3999);
    man->update();
    EXPECT_TRUE(man->coolingDown);
    EXPECT_DOUBLE_EQ(man->x, 999.5);
    // The update that ends the freeze does nothing else; the next walks and throws.
    headless::advanceClock(1);
    man->update();
    EXPECT_FALSE(man->coolingDown);
    EXPECT_DOUBLE_EQ(man->x, 999.5);
    EXPECT_EQ(alive<SonicBoom>().size(), 1u);
    man->update();
    EXPECT_DOUBLE_EQ(man->x, 999);
    EXPECT_EQ(alive<SonicBoom>().size(), 2u);
}

TEST_F(SwordManTest, ThrowInMidJumpHangsInTheAirUntilTheFreezeEnds) {
    buildMap({"0000000000000", "0000000000000", "0000000000000", "1111111111111"});
    SwordMan* man = new SwordMan(380, 64, 0.5);
    Player* player = placePlayer(380.5, 64);
    for (int i = 0; i < 5; ++i)
        man->update();
    const double y = man->y;
    player->x = 800;
    man->update();
    ASSERT_TRUE(man->coolingDown);
    ASSERT_TRUE(man->jumping);
    const double hung = man->y;
    EXPECT_LT(hung, y);
    man->update();
    EXPECT_DOUBLE_EQ(man->y, hung);
}

TEST_F(SwordManTest, SonicBoomPassesOpenCodesAndStopsAtTheSolidSet) {
    const char* solids = "1278";
    for (const char* code = solids; *code != '\0'; ++code) {
        SCOPED_TRACE(*code);
        buildMap({std::string("0345690000") + *code + "0", "000000000000", "000000000000"});
        new SonicBoom(0, 0, 2);
        // Its 16-pixel box reaches column 10 (x 320) once its left edge passes 304.
        for (int i = 0; i < 152; ++i)
            stage->updateWalk();
        EXPECT_EQ(alive<SonicBoom>().size(), 1u);
        stage->updateWalk();
        EXPECT_TRUE(alive<SonicBoom>().empty());
        stage->cleanUp();
    }
}

} // namespace
