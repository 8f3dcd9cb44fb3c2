// The wanderer: running, jumping and falling (also in mire, which halves every
// speed), walls, landing, hurts, blinking, doors and the shot rhythm.
#include <cmath>

#include "PlayerWorld.h"
#include "platform/SoundState.h"

namespace {

// Open air, and mire (code 4) that halves every speed.
struct Ground {
    const char* name;
    char fill;
    double a;
};
const Ground kGrounds[] = {{"open air", '0', 1}, {"mire", '4', 2}};

// 12 x 20 tiles; the floor's top is at y = 608, so a player standing on it has
// y = 576.
constexpr double kStandingY = 576;

class PlayerTest : public PlayerWorld {
  protected:
    // A player standing on the floor, settled for one frame (so that it feels
    // the ground under it, and the mire if there is any).
    Player& standIn(char fill, double x = 64) {
        buildMap(room(12, 20, fill));
        Player* player = new Player(x, kStandingY, true);
        step();
        return *player;
    }
};

TEST_F(PlayerTest, RunsUpToTopSpeedHalfAStepAFrame) {
    const double fromRest[] = {1, 1.5, 2, 2.5, 3, 3.5, 4, 4, 4};
    for (const Ground& ground : kGrounds) {
        SCOPED_TRACE(ground.name);
        Player& player = standIn(ground.fill);
        for (double expected : fromRest) {
            step({KEY_RIGHT});
            EXPECT_DOUBLE_EQ(player.vx, expected / ground.a);
        }
        // Both directions at once: no turn and no push, friction alone.
        step({KEY_LEFT, KEY_RIGHT});
        EXPECT_DOUBLE_EQ(player.vx, 3.5 / ground.a);
        EXPECT_TRUE(player.facingRight);
        stage->cleanUp();
    }
}

TEST_F(PlayerTest, AFullJumpPeaksAt137Point8Pixels) {
    for (const Ground& ground : kGrounds) {
        SCOPED_TRACE(ground.name);
        Player& player = standIn(ground.fill);
        ASSERT_EQ(player.y, kStandingY);
        step({KEY_Z});
        EXPECT_DOUBLE_EQ(player.vy, -8 / ground.a);
        double highest = player.y;
        for (int frame = 0; frame < 60; ++frame) {
            step({KEY_Z});
            highest = std::min(highest, player.y);
        }
        EXPECT_NEAR(kStandingY - highest, 137.8 / ground.a, 1e-9);
        EXPECT_EQ(player.y, kStandingY); // back on the floor
        stage->cleanUp();
    }
}

TEST_F(PlayerTest, ATapJumpsOneStepThenFalls) {
    Player& player = standIn('0');
    step({KEY_Z});
    EXPECT_EQ(player.y, kStandingY - 8);
    step();
    EXPECT_DOUBLE_EQ(player.vy, -7.3);
    EXPECT_EQ(player.jumpTimer, 0);
}

TEST_F(PlayerTest, FallsWithGravityUpToTheCap) {
    for (const Ground& ground : kGrounds) {
        SCOPED_TRACE(ground.name);
        buildMap(room(12, 20, ground.fill));
        Player& player = *new Player(64, 0, true);
        step(); // the first frame still falls at full rate; it finds the mire
        const double before = player.vy;
        step();
        EXPECT_DOUBLE_EQ(player.vy - before, 0.7 / ground.a);
        for (int frame = 0; frame < 30; ++frame)
            step();
        EXPECT_DOUBLE_EQ(player.vy, 8 / ground.a);
        stage->cleanUp();
    }
}

TEST_F(PlayerTest, IsPushedOutOfAWallToTheTileBoundary) {
    struct Case {
        double x, vx;
        int key;
        double expectedX;
    };
    // A wall tile from x = 128 to 160.
    const Case cases[] = {{95, 4, KEY_RIGHT, 96}, {163, -4, KEY_LEFT, 160}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from x = " << c.x);
        std::vector<std::string> rows = room(12, 20);
        rows[18][4] = '1';
        buildMap(rows);
        Player& player = *new Player(c.x, kStandingY, true);
        player.vx = c.vx;
        step({c.key});
        EXPECT_EQ(player.x, c.expectedX);
        EXPECT_EQ(player.vx, 0);
        stage->cleanUp();
    }
}

TEST_F(PlayerTest, LandingSoundsOncePerLanding) {
    silence();
    const int land = obj.services.sound->playerLand;
    buildMap(room(12, 20));
    Player& player = *new Player(64, 400, true);
    step();
    EXPECT_EQ(soundstate::voices(land), 0); // still in the air
    while (player.y != kStandingY)
        step();
    EXPECT_EQ(soundstate::voices(land), 1);
    // Standing still lands on the floor every frame, silently.
    for (int frame = 0; frame < 30; ++frame)
        step();
    EXPECT_EQ(soundstate::voices(land), 1);
    // A jump and its landing: one more.
    step({KEY_Z});
    while (player.y != kStandingY)
        step();
    for (int frame = 0; frame < 30; ++frame)
        step();
    EXPECT_EQ(soundstate::voices(land), 2);
}

TEST_F(PlayerTest, OneHurtPerFrameWhateverTouchesIt) {
    struct Case {
        const char* what;
        int enemies;
        bool spikes;
    };
    const Case cases[] = {
        {"one enemy", 1, false},
        {"two enemies", 2, false},
        {"spikes", 0, true},
        {"an enemy on spikes", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        obj.services.main->life = 3;
        std::vector<std::string> rows = room(12, 20);
        if (c.spikes) rows[18][2] = '3';
        buildMap(rows);
        Player& player = *new Player(64, kStandingY, true);
        for (int i = 0; i < c.enemies; ++i)
            new Target(70 + 4 * i, kStandingY, 16, 32);
        step();
        EXPECT_EQ(obj.services.main->life, 2);
        EXPECT_EQ(player.invincible, 179);
        // Knocked back against the facing, and up.
        EXPECT_EQ(player.vx, -8);
        EXPECT_EQ(player.vy, -8);
        stage->cleanUp();
    }
}

TEST_F(PlayerTest, TheHurtBoxIsNarrowerThanTheBody) {
    buildMap(room(12, 20));
    new Player(64, kStandingY, true);
    // Touching the body's outer 4 pixels on either side does not hurt.
    new Target(60, kStandingY, 8, 32);
    new Target(92, kStandingY, 8, 32);
    step();
    EXPECT_EQ(obj.services.main->life, 3);
}

TEST_F(PlayerTest, KnockBackHalvesInMire) {
    Player& player = standIn('4');
    new Target(64, kStandingY, 32, 32);
    step();
    EXPECT_EQ(player.vx, -4);
    EXPECT_EQ(player.vy, -4);
}

TEST_F(PlayerTest, BlinksFor179FramesAfterAHurt) {
    Player& player = standIn('0');
    Target* enemy = new Target(64, kStandingY, 32, 32);

    // Whether the player's draw changes its 32 x 32 square on the screen.
    auto drawn = [&player] {
        const unsigned background = makeColor(255, 0, 255);
        drawBox(304, 224, 336, 256, background, 1);
        player.draw();
        for (int y = 224; y < 256; ++y) {
            for (int x = 304; x < 336; ++x) {
                if (headless::pixel(x, y) != 0xFF00FF) return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(drawn());

    std::vector<bool> shown;
    for (int frame = 0; frame < 200; ++frame) {
        step();
        if (frame == 0) delete enemy;
        // The view follows the player, so it stays at the middle of the screen.
        ASSERT_EQ(stage->viewX, player.x - 304);
        ASSERT_EQ(stage->viewY, player.y - 224);
        shown.push_back(drawn());
    }
    // Hidden in the hurt frame and every other frame after it, 179 frames long.
    for (int frame = 0; frame < 200; ++frame) {
        EXPECT_EQ(shown[frame], frame >= 179 || frame % 2 == 1) << "frame " << frame;
    }
}

TEST_F(PlayerTest, DownInADoorSetsTheHighestDoorCode) {
    struct Case {
        const char* cells; // the two cells the player stands in
        int exitCode;
    };
    const Case cases[] = {{"56", 6}, {"65", 6}, {"55", 5}, {"06", 6}, {"00", -1}, {"34", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        std::vector<std::string> rows = room(12, 20);
        rows[18][1] = c.cells[0];
        rows[18][2] = c.cells[1];
        buildMap(rows);
        new Player(48, kStandingY, true);
        stage->exitCode = -1;
        holdKeys({});  // Down up before, so that it counts as a fresh press
        step({KEY_DOWN});
        EXPECT_EQ(stage->exitCode, c.exitCode);
        stage->cleanUp();
    }
}

TEST_F(PlayerTest, DownWorksWhileProtectedButOnlyWhenJustPressed) {
    std::vector<std::string> rows = room(12, 20);
    rows[18][2] = '5';
    buildMap(rows);
    Player& player = *new Player(64, kStandingY, true);
    player.invincible = 170;
    step({KEY_DOWN});
    EXPECT_EQ(stage->exitCode, 5);
    stage->exitCode = -1;
    step({KEY_DOWN}); // still held
    EXPECT_EQ(stage->exitCode, -1);
}

TEST_F(PlayerTest, OneShotPerPressAndAtMostOneEveryNineFrames) {
    Player& player = standIn('0');
    for (int frame = 0; frame < 20; ++frame)
        step({KEY_X});
    EXPECT_EQ(obj.shotRegistry.size(), 1u);
    PlayerShot* shot = *obj.shotRegistry.begin();
    EXPECT_TRUE(shot->facingRight);
    EXPECT_EQ(shot->y, player.y + 8);
    stage->cleanUp();

    // A second press 8 frames after the first is ignored; 9 frames after, it fires.
    for (int gap : {8, 9}) {
        SCOPED_TRACE(testing::Message() << "second press " << gap << " frames later");
        standIn('0');
        step({KEY_X});
        for (int frame = 1; frame < gap; ++frame)
            step();
        step({KEY_X});
        EXPECT_EQ(obj.shotRegistry.size(), gap == 9 ? 2u : 1u);
        stage->cleanUp();
    }
}

TEST_F(PlayerTest, TheStunEndsForShootingOneFrameBeforeRunning) {
    // Running is decided before the protection counts down, shooting after it.
    struct Case {
        int invincible;
        bool shoots, runs;
    };
    const Case cases[] = {{152, false, false}, {151, true, false}, {150, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "protection at " << c.invincible);
        Player& player = standIn('0');
        player.invincible = c.invincible;
        step({KEY_X, KEY_RIGHT});
        EXPECT_EQ(obj.shotRegistry.size(), c.shoots ? 1u : 0u);
        EXPECT_EQ(player.vx, c.runs ? 1 : 0);
        stage->cleanUp();
    }
}

} // namespace
