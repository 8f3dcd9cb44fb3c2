// The flying wheel: asleep until its corner is in view, a two-second wait, an
// aim, a dash to where the player stood; vulnerable only while it dashes.
#include "EnemyWorld.h"
#include "enemies/Flying_wheel.h"

namespace {

using FlyingWheelTest = EnemyWorld;

// Updates the wheel until an update leaves it where it was (which also wakes
// it again, if it is in view) and returns how many updates moved it.
int dash(Flying_wheel& wheel) {
    int moves = 0;
    for (; moves < 1000; ++moves) {
        const double x = wheel.x, y = wheel.y;
        wheel.update();
        if (wheel.x == x && wheel.y == y) break;
    }
    return moves;
}

struct ViewCase {
    double x, y;
    bool wakes;
};

TEST_F(FlyingWheelTest, WakesWhenItsCornerIsInTheViewEdgesIncluded) {
    buildMap({"0"});
    placePlayer(0, 0);
    stage->viewX = 100;
    stage->viewY = 50;
    const ViewCase cases[] = {
        {100, 50, true},   {740, 530, true},  {99, 50, false},  {100, 49, false},
        {741, 530, false}, {740, 531, false}, {400, 300, true},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Flying_wheel* wheel = new Flying_wheel(c.x, c.y, 4);
        wheel->update();
        EXPECT_DOUBLE_EQ(wheel->x, c.x);
        EXPECT_DOUBLE_EQ(wheel->y, c.y);
        // Only a wheel that woke then sets off towards the player two seconds on.
        headless::advanceClock(2000);
        for (int i = 0; i < 3; ++i)
            wheel->update();
        EXPECT_EQ(wheel->x != c.x || wheel->y != c.y, c.wakes);
        delete wheel;
    }
}

TEST_F(FlyingWheelTest, WaitsTwoSecondsAimsThenDashesAndIsHurtOnlyOnceAimed) {
    buildMap({"00000000000", "00000000000", "00000000000", "00000000000", "00000000000"});
    Player* player = placePlayer(37, 100);
    Flying_wheel* wheel = new Flying_wheel(200, 20, 4);
    wheel->update(); // wakes: in view
    wheel->onHit();
    headless::advanceClock(1999);
    wheel->update();
    wheel->onHit();
    headless::advanceClock(1);
    wheel->update(); // the two seconds are up: it aims in the next frame
    wheel->onHit();
    ASSERT_EQ(alive<Flying_wheel>().size(), 1u) << "hits before the aim do no harm";
    // The aim fixes the target; the wheel does not move in that frame.
    wheel->update();
    EXPECT_DOUBLE_EQ(wheel->x, 200);
    EXPECT_DOUBLE_EQ(wheel->y, 20);
    // Moving away afterwards changes nothing: the wheel flies to the old spot.
    player->x = 300;
    player->y = 0;
    EXPECT_EQ(dash(*wheel), 45); // 181.6 pixels at 4 a frame: 1.6 short after the 45th
    const double dx = wheel->x - 37, dy = wheel->y - 100;
    EXPECT_LT(dx * dx + dy * dy, 10);
    // Arrived, it is no longer vulnerable; still in view, it waits again from
    // the frame after its arrival (the one that ended the dash above).
    wheel->onHit();
    ASSERT_EQ(alive<Flying_wheel>().size(), 1u) << "a hit after the dash does no harm";
    headless::advanceClock(2000);
    wheel->update();
    wheel->update();
    wheel->onHit();
    EXPECT_TRUE(alive<Flying_wheel>().empty()) << "aimed again two seconds after its arrival";
}

TEST_F(FlyingWheelTest, DashEndsAtItsLastPositionOutsideAWall) {
    buildMap({"0000000000", "0000100000", "0000000000"});
    placePlayer(0, 32);
    Flying_wheel* wheel = new Flying_wheel(250, 32, 4);
    wheel->update();
    headless::advanceClock(2000);
    wheel->update();
    wheel->update();
    EXPECT_EQ(dash(*wheel), 22);
    EXPECT_DOUBLE_EQ(wheel->x, 162); // 250 - 22 x 4; one more step, 158, overlaps the wall
    wheel->onHit();
    EXPECT_EQ(alive<Flying_wheel>().size(), 1u) << "a hit after the dash does no harm";
}

TEST_F(FlyingWheelTest, FastDashPassesItsAimPointAndStopsOnlyAtAWall) {
    // At 7 a frame from 10.5 pixels away the wheel is 3.5 pixels short, then 3.5
    // beyond: never within the window, so it flies on to the wall.
    buildMap({"1000000000"});
    placePlayer(100, 0);
    Flying_wheel* wheel = new Flying_wheel(110.5, 0, 7);
    wheel->update();
    headless::advanceClock(2000);
    wheel->update();
    wheel->update();
    dash(*wheel);
    EXPECT_NEAR(wheel->x, 33.5, 1e-9);
}

TEST_F(FlyingWheelTest, AimingAtItsOwnCornerEndsTheCycleWithoutADash) {
    buildMap({"0000", "0000"});
    Player* player = placePlayer(32, 16);
    Flying_wheel* wheel = new Flying_wheel(32, 16, 4);
    wheel->update();
    headless::advanceClock(2000);
    wheel->update();
    wheel->update();
    EXPECT_DOUBLE_EQ(wheel->x, 32);
    EXPECT_DOUBLE_EQ(wheel->y, 16);
    // Back asleep: with the player gone it wakes, waits two seconds afresh and
    // is no more vulnerable than before, then dashes at the player.
    player->x = 96;
    wheel->update();
    wheel->update();
    wheel->update();
    wheel->onHit();
    ASSERT_EQ(alive<Flying_wheel>().size(), 1u);
    EXPECT_DOUBLE_EQ(wheel->x, 32);
    headless::advanceClock(2000);
    wheel->update();
    wheel->update();
    wheel->update();
    EXPECT_DOUBLE_EQ(wheel->x, 36);
}

} // namespace
