// The player's shots: walls stop them (breaking code-2 blocks), other tiles let
// them through, and each strikes at most one enemy, the lowest in address.
#include <functional>

#include "PlayerWorld.h"

namespace {

class PlayerShotTest : public PlayerWorld {};

TEST_F(PlayerShotTest, AShotFiredAgainstAWallBreaksWhatBreaksAndVanishes) {
    struct Case {
        char wall;
        char afterwards;
    };
    const Case cases[] = {{'2', '0'}, {'1', '1'}, {'7', '7'}, {'8', '8'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wall of code " << c.wall);
        // The player's box ends at x = 128, where a wall column begins.
        std::vector<std::string> rows = room(12, 20);
        for (int r = 16; r < 19; ++r)
            rows[r][4] = c.wall;
        buildMap(rows);
        new Player(96, 576, true);
        step({KEY_X});
        step();
        EXPECT_TRUE(obj.shotRegistry.empty());
        // The shot flew at the height of row 18 only.
        EXPECT_EQ(obj.currentMap->tiles[4][18], c.afterwards - '0');
        EXPECT_EQ(obj.currentMap->tiles[4][17], c.wall - '0');
        stage->cleanUp();
    }
}

TEST_F(PlayerShotTest, PassesThroughEveryOpenCode) {
    std::vector<std::string> rows = room(12, 20);
    rows[18] = "000345690000";
    buildMap(rows);
    PlayerShot* shot = new PlayerShot(8, 584, true);
    for (int frame = 0; frame < 10; ++frame)
        step();
    ASSERT_EQ(obj.shotRegistry.size(), 1u);
    EXPECT_EQ(shot->x, 168);
}

TEST_F(PlayerShotTest, StrikesOnlyTheLowestEnemyItOverlaps) {
    for (bool firstDies : {false, true}) {
        SCOPED_TRACE(firstDies ? "the first one struck dies" : "the first one struck lives");
        buildMap(room(12, 20));
        new PlayerShot(100, 100, true);
        // Both boxes lie where the shot arrives on its first move.
        Target* a = new Target(116, 100, 16, 16, firstDies);
        Target* b = new Target(120, 104, 16, 16, firstDies);
        std::less<Enemy*> lower;
        Target* low = lower(a, b) ? a : b;
        Target* high = low == a ? b : a;
        const bool lowSurvives = !firstDies;
        step();
        EXPECT_TRUE(obj.shotRegistry.empty());
        EXPECT_EQ(high->hits, 0);
        if (lowSurvives) {
            EXPECT_EQ(low->hits, 1);
        }
        EXPECT_EQ(obj.enemyRegistry.size(), firstDies ? 1u : 2u);
        EXPECT_EQ(obj.enemyRegistry.count(high), 1u);
        stage->cleanUp();
    }
}

TEST_F(PlayerShotTest, ATileStopsTheShotBeforeAnyEnemyIsStruck) {
    std::vector<std::string> rows = room(12, 20);
    rows[3][3] = '1';
    buildMap(rows);
    new PlayerShot(80, 100, true);
    Target* enemy = new Target(96, 96, 32, 32);
    step();
    EXPECT_TRUE(obj.shotRegistry.empty());
    EXPECT_EQ(enemy->hits, 0);
}

TEST_F(PlayerShotTest, FliesLeftWhenFiredFacingLeft) {
    buildMap(room(12, 20));
    PlayerShot* shot = new PlayerShot(200, 100, false);
    step();
    EXPECT_EQ(shot->x, 184);
    EXPECT_EQ(shot->y, 100);
}

} // namespace
