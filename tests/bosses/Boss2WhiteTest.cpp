#include <algorithm>
#include <cmath>

#include "assets/Graphic.h"
#include "bosses/Boss2White.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "player/Player.h"
#include "support/Alive.h"
#include "support/Seen.h"
#include "support/TestWorld.h"
#include "world/Geometry.h"

using testworld::alive;

namespace {

// A 20 x 20 room, open but for column 12 (x 384 to 415), which holds `wall`.
std::vector<std::string> roomWithColumn(char wall) {
    std::vector<std::string> rows(20, std::string(20, '0'));
    for (std::string& row : rows)
        row[12] = wall;
    return rows;
}

class Boss2WhiteFight : public testworld::World {
  protected:
    // The boss at (284, 300) dashing 4 pixels a frame, as in its room.
    void start(double playerX, double playerY, char wall = '0') {
        buildMap(roomWithColumn(wall));
        player = new Player(playerX, playerY, true);
        boss = new Boss2White(284, 300, 4.0);
    }
    // Lets the first rest run out and the boss take aim.
    void restAndAim() {
        headless::advanceClock(2000);
        boss->update(); // the rest ends
        boss->update(); // aiming
    }

    Player* player = nullptr;
    Boss2White* boss = nullptr;
};

// Whether every lit pixel of what the boss shows is pure red: the flash of a hit.
bool shownRed(Boss2White& boss) {
    bool lit = false;
    for (const uint32_t pixel : testworld::seen(boss)) {
        if ((pixel & 0x00FFFF) != 0) return false;
        lit = lit || pixel != 0;
    }
    return lit;
}

TEST_F(Boss2WhiteFight, RestsTwoSecondsThenAimsThenDashes) {
    start(340, 332); // target (324, 300): 40 pixels to the right
    // The rest: it stands still, and the update that ends the rest and the
    // one that aims do not move it either.
    boss->update();
    headless::advanceClock(1999);
    for (int i = 0; i < 3; ++i) {
        boss->update();
        EXPECT_EQ(boss->x, 284);
    }
    headless::advanceClock(1);
    boss->update(); // the rest ends
    boss->update(); // aiming
    EXPECT_EQ(boss->x, 284);
    // The target is fixed at aiming time.
    player->x = 40;
    for (int i = 1; i <= 9; ++i) {
        boss->update();
        EXPECT_EQ(boss->x, 284 + 4 * i);
        EXPECT_EQ(boss->y, 300);
    }
    boss->update(); // 4 pixels from the target: arrived
    EXPECT_EQ(boss->x, 324);
    EXPECT_EQ(boss->y, 300);
    // A new rest of two seconds from the arrival, then a dash at the wanderer
    // where it stands now.
    headless::advanceClock(1999);
    for (int i = 0; i < 3; ++i) {
        boss->update();
        EXPECT_EQ(boss->x, 324);
    }
    headless::advanceClock(1);
    boss->update();
    boss->update();
    EXPECT_EQ(boss->x, 324);
    boss->update();
    EXPECT_LT(boss->x, 324);
}

TEST_F(Boss2WhiteFight, OnlySteelAndBreakableTilesStopADash) {
    struct Case {
        char wall;
        double endX;
    };
    // Target x = 500, 216 pixels away. The column starts at x = 384, which the
    // boss's right edge crosses on its tenth step (x = 324); that step is taken back.
    for (const Case c :
         {Case{'1', 500}, Case{'2', 320}, Case{'7', 500}, Case{'8', 320}, Case{'9', 500}}) {
        SCOPED_TRACE(c.wall);
        start(516, 332, c.wall);
        restAndAim();
        for (int i = 0; i < 60 && boss->dashing; ++i)
            boss->update();
        EXPECT_FALSE(boss->dashing);
        EXPECT_EQ(boss->x, c.endX);
        EXPECT_EQ(boss->y, 300);
        stage->cleanUp();
    }
    // Aimed d pixels to the right, the first 4-pixel step lands 4 - d past the
    // aim, which counts as arrived only when (4 - d)^2 < 10, that is when d is
    // more than 4 - sqrt(10) = 0.84 pixels. A closer aim is overshot and the
    // dash flies on until the steel column stops it.
    struct Near {
        double aim;
        double endX;
    };
    for (const Near n : {Near{0.8, 320}, Near{0.9, 288}}) {
        SCOPED_TRACE(n.aim);
        start(284 + 16 + n.aim, 332, '8');
        restAndAim();
        for (int i = 0; i < 60 && boss->dashing; ++i)
            boss->update();
        EXPECT_FALSE(boss->dashing);
        EXPECT_EQ(boss->x, n.endX);
        stage->cleanUp();
    }
}

TEST_F(Boss2WhiteFight, ADashAimedAtItsOwnPlaceEndsInItsFirstFrame) {
    start(300, 332); // target (284, 300): where the boss stands
    restAndAim();
    EXPECT_EQ(boss->dirX, 0);
    EXPECT_EQ(boss->dirY, 0);
    boss->update();
    EXPECT_FALSE(boss->active);
    EXPECT_EQ(boss->x, 284);
    EXPECT_EQ(boss->y, 300);
}

TEST_F(Boss2WhiteFight, TheFiftiethHitEnragesItAndEveryDashThenOpensWithARing) {
    start(340, 332);
    const Graphic& graphic = *obj.services.graphic;
    const std::vector<int> calm(graphic.boss2white, graphic.boss2white + 9);
    const std::vector<int> enraged(graphic.boss2white + 9, graphic.boss2white + 17);
    const auto showsOneOf = [&](const std::vector<int>& pictures) {
        return testworld::shownPicture(*boss, pictures, [&](int picture) {
                   drawImage(screenX(boss->x), screenY(boss->y), picture, 1);
               }) >= 0;
    };
    for (int i = 0; i < 49; ++i)
        boss->onHit();
    // Each hit shows red until its next update.
    EXPECT_TRUE(shownRed(*boss));
    restAndAim();
    EXPECT_FALSE(shownRed(*boss));
    EXPECT_TRUE(showsOneOf(calm));
    EXPECT_TRUE(alive<Boss2WhiteShot>().empty());

    boss->onHit();
    boss->update();
    EXPECT_TRUE(showsOneOf(enraged));
    for (int i = 0; i < 20 && boss->dashing; ++i)
        boss->update();
    restAndAim();
    const double cx = boss->x + 32;
    const double cy = boss->y + 32;
    const auto ring = alive<Boss2WhiteShot>();
    ASSERT_EQ(ring.size(), 8u);
    // Every shot on the circle of radius 32 around the boss's centre, flying
    // outward at 2 pixels a frame, one every 0.785 radians.
    std::vector<double> angles;
    for (const Boss2WhiteShot* shot : ring) {
        const double a = shot->angle;
        angles.push_back(a);
        EXPECT_NEAR(shot->x, cx + 32 * std::cos(a), 1e-9);
        EXPECT_NEAR(shot->y, cy + 32 * std::sin(a), 1e-9);
        EXPECT_NEAR(shot->vx, 2 * std::cos(a), 1e-12);
        EXPECT_NEAR(shot->vy, 2 * std::sin(a), 1e-12);
        EXPECT_EQ(shot->delay, 0.0);
    }
    std::sort(angles.begin(), angles.end());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(angles[i], i * 0.785);
}

TEST_F(Boss2WhiteFight, RingShotsWaitForTheClockAndStopOnlyAtSteelOrBreakableTiles) {
    start(40, 332);
    Boss2WhiteShot* shot = new Boss2WhiteShot(100, 100, 2, 0, 0, 0.0);
    shot->update();
    EXPECT_EQ(shot->x, 100); // no time has passed since it was made
    headless::advanceClock(1);
    shot->update();
    EXPECT_EQ(shot->x, 102);
    shot->onHit();
    EXPECT_EQ(alive<Boss2WhiteShot>().size(), 1u);
    stage->cleanUp();

    struct Case {
        char wall;
        bool stops;
    };
    for (const Case c :
         {Case{'1', false}, Case{'2', true}, Case{'7', false}, Case{'8', true}, Case{'9', false}}) {
        SCOPED_TRACE(c.wall);
        start(40, 332, c.wall);
        new Boss2WhiteShot(390, 100, 0, 2, 0, 0.0); // inside column 12
        alive<Boss2WhiteShot>()[0]->update();
        EXPECT_EQ(alive<Boss2WhiteShot>().empty(), c.stops);
        stage->cleanUp();
    }
}

TEST_F(Boss2WhiteFight, RingShotsLeaveTheWorldOnceWhollyOutsideTheMap) {
    start(40, 332);
    headless::advanceClock(1);
    struct Case {
        double x, y, vx, vy;
        bool gone;
    };
    // The grid covers x and y from 0 to 640. Whatever way a shot moves, it
    // goes once wholly outside, even on its way back in.
    for (const Case c :
         {Case{636, 300, 2, 0, false}, Case{638, 300, 2, 0, true}, Case{-13, 300, -2, 0, false},
          Case{-14, 300, -2, 0, true}, Case{300, -13, 0, -2, false}, Case{300, 638, 0, 2, true},
          Case{-40, 300, 2, 0, true}, Case{300, 700, 0, -2, true}}) {
        SCOPED_TRACE(c.x + c.y);
        Boss2WhiteShot* shot = new Boss2WhiteShot(c.x, c.y, c.vx, c.vy, 0, 0.0);
        headless::advanceClock(1);
        shot->update();
        EXPECT_EQ(alive<Boss2WhiteShot>().empty(), c.gone);
        if (!c.gone) delete shot;
    }
}

} // namespace
