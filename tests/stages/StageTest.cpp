// Whole segments run headless: where each one starts the player and the view,
// when its tune starts, and how it ends (window closed, death, fall, doors).
#include "StageRun.h"

namespace {

using stagerun::StageRun;

constexpr int Sound::*kRock = &Sound::bgmActionRock;
constexpr int Sound::*kCalm = &Sound::bgmActionCalm;
constexpr int Sound::*kBoss = &Sound::bgmBossRock;
constexpr int Sound::*kSilent = nullptr;

// Every scene code of a segment, with its map and where the view stands after
// the first frame (the player's start is the segment's own; the view follows it,
// is pinned, or is held above a limit, by the segment's rules).
struct Entry {
    int scene;
    int map, columns, rows;
    double viewX, viewY;
};
const Entry kEntries[] = {
    {SCENE_STAGE1A, MAP_1A, 88, 39, 208, 672},  {SCENE_STAGE1A_BACK, MAP_1A, 88, 39, 2128, 544},
    {SCENE_STAGE1B, MAP_1B, 100, 39, 112, 480}, {SCENE_STAGE1C, MAP_1C, 20, 20, 0, 160},
    {SCENE_STAGE2A, MAP_2A, 100, 30, 48, 384},  {SCENE_STAGE2A_BACK, MAP_2A, 100, 30, 2512, 352},
    {SCENE_STAGE2B, MAP_2B, 160, 30, 48, 192},  {SCENE_STAGE2C, MAP_2C, 20, 17, 0, 0},
    {SCENE_STAGE3A, MAP_3A, 100, 50, 112, 224}, {SCENE_STAGE3A_BACK, MAP_3A, 100, 50, 912, 960},
    {SCENE_STAGE3B, MAP_3B, 126, 26, 368, 160}, {SCENE_STAGE3B_BACK, MAP_3B, 126, 26, 3056, 224},
    {SCENE_STAGE3C, MAP_3C, 67, 35, 112, 224},  {SCENE_STAGE3D, MAP_3D, 20, 20, 0, 160},
    {SCENE_STAGE4A, MAP_4A, 164, 28, 208, 160}, {SCENE_STAGE4B, MAP_4B, 20, 20, 0, 160},
};

// The tune a segment's rules start at frame 61, or none.
int Sound::*tuneOf(StageId id) {
    const StageRules::Music& music = stageRules(id).music;
    return music.kind == StageRules::Music::NONE ? kSilent : music.tune;
}

TEST_F(StageRun, EverySegmentPlacesThePlayerStartsItsTuneOnFrame61AndClosesCleanly) {
    for (const Entry& entry : kEntries) {
        SCOPED_TRACE(testing::Message() << "scene " << entry.scene);
        StageId id = kStageCount;
        int variant = -1;
        ASSERT_TRUE(stageOfScene(entry.scene, id, variant));
        const StageStart& start = stageStart(id, variant);
        // Open air with a floor right under the player's start.
        useMap(entry.map,
               stagerun::floorAt(entry.columns, entry.rows, static_cast<int>(start.y) / 32 + 1));
        const int frames = run(entry.scene, [&](int frame) {
            if (frame == 1) {
                // Standing on that floor, the player has not moved.
                EXPECT_EQ(player().getX(), start.x);
                EXPECT_EQ(player().getY(), start.y);
                EXPECT_EQ(player().facingRight, start.facingRight);
                EXPECT_EQ(stage().viewX, entry.viewX);
                EXPECT_EQ(stage().viewY, entry.viewY);
            }
            if (frame == 60) {
                EXPECT_FALSE(playing(kRock) || playing(kCalm) || playing(kBoss));
            }
            if (frame == 61) {
                for (int Sound::*tune : {kRock, kCalm, kBoss}) {
                    EXPECT_EQ(playing(tune), tune == tuneOf(id));
                }
            }
            if (frame == 70) headless::closeWindow();
        });
        EXPECT_EQ(frames, 70);
        EXPECT_EQ(game().scene, SCENE_END);
        EXPECT_TRUE(obj.objectRegistry.empty());
        EXPECT_TRUE(obj.enemyRegistry.empty());
        for (int Sound::*tune : {kRock, kCalm, kBoss})
            stopSound(obj.services.sound->*tune);
    }
}

TEST_F(StageRun, EverySegmentRunsOnTheShippedMapsUntilTheWindowCloses) {
    for (const Entry& entry : kEntries) {
        SCOPED_TRACE(testing::Message() << "scene " << entry.scene);
        game().lives = 3;
        game().life = 3;
        run(entry.scene, [](int frame) {
            if (frame == 120) headless::closeWindow();
        });
        EXPECT_EQ(game().scene, SCENE_END);
        EXPECT_TRUE(obj.objectRegistry.empty());
        EXPECT_TRUE(obj.enemyRegistry.empty());
        EXPECT_TRUE(obj.shotRegistry.empty());
    }
}

TEST_F(StageRun, FallingBelowTheLineCostsALifeInThatVeryFrame) {
    struct Case {
        int lives;
        int scene, livesAfter;
    };
    const Case cases[] = {{3, SCENE_STAGE2A, 2}, {0, SCENE_TITLE, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lives << " lives");
        useMap(MAP_2A, std::vector<std::string>(30, std::string(100, '0'))); // no floor
        game().lives = c.lives;
        game().life = 2;
        std::vector<double> heights;
        run(SCENE_STAGE2A, [&](int) {
            heights.push_back(player().getY());
            // The view follows the player down to 480 and no further.
            EXPECT_EQ(stage().viewY, std::min(player().getY() - 224, 480.0));
        });
        ASSERT_GE(heights.size(), 2u);
        EXPECT_GT(heights.back(), 928);
        EXPECT_LE(heights[heights.size() - 2], 928);
        EXPECT_EQ(game().scene, c.scene);
        EXPECT_EQ(game().lives, c.livesAfter);
        EXPECT_EQ(game().life, c.lives > 0 ? 3 : 0);
        EXPECT_TRUE(isSoundPlaying(obj.services.sound->playerDied));
        stopSound(obj.services.sound->playerDied);
    }
}

TEST_F(StageRun, DeathRestartsAtTheFirstEntryAndComesBeforeAnyExit) {
    struct Case {
        const char* what;
        int lives;
        bool exitToo;
        int scene, livesAfter;
    };
    const Case cases[] = {
        {"lives left", 3, false, SCENE_STAGE1A, 2},
        {"lives left, leaving the same frame", 3, true, SCENE_STAGE1A, 2},
        {"the last life", 0, false, SCENE_TITLE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useMap(MAP_1A, stagerun::floorAt(88, 39, 25));
        game().lives = c.lives;
        // Entered from 1b at the far end; the life runs out on frame 5.
        const int frames = run(SCENE_STAGE1A_BACK, [&](int frame) {
            if (frame == 5) {
                game().life = 0;
                if (c.exitToo) stage().exitCode = 5;
            }
        });
        EXPECT_EQ(frames, 5);
        EXPECT_EQ(game().scene, c.scene);
        EXPECT_EQ(game().lives, c.livesAfter);
    }
}

TEST_F(StageRun, DoorsLeadWhereTheSegmentSaysAndOthersRestartIt) {
    struct Case {
        int scene;
        char door;
        int next;            // the scene afterwards
        int Sound::*stopped; // the tune silenced on the way, if any
    };
    const Case cases[] = {
        {SCENE_STAGE1A, '5', SCENE_STAGE1B, nullptr},
        {SCENE_STAGE1A_BACK, '5', SCENE_STAGE1B, nullptr},
        {SCENE_STAGE1A, '6', SCENE_STAGE1A, nullptr}, // not a door of 1a
        {SCENE_STAGE1B, '5', SCENE_STAGE1A_BACK, nullptr},
        {SCENE_STAGE1B, '6', SCENE_STAGE1C, kRock},
        {SCENE_STAGE1C, '5', SCENE_STAGE2A, kBoss},
        {SCENE_STAGE1C, '6', SCENE_STAGE1C, nullptr},
        {SCENE_STAGE2A, '6', SCENE_STAGE2B, nullptr},
        {SCENE_STAGE2A_BACK, '5', SCENE_STAGE2A_BACK, nullptr}, // same entry again
        {SCENE_STAGE2B, '5', SCENE_STAGE2A_BACK, nullptr},
        {SCENE_STAGE2B, '6', SCENE_STAGE2C, kCalm},
        {SCENE_STAGE2C, '5', SCENE_STAGE3A, kBoss},
        {SCENE_STAGE3A, '5', SCENE_STAGE3B, nullptr},
        {SCENE_STAGE3A_BACK, '6', SCENE_STAGE3A_BACK, nullptr},
        {SCENE_STAGE3B, '5', SCENE_STAGE3A_BACK, nullptr},
        {SCENE_STAGE3B_BACK, '6', SCENE_STAGE3C, nullptr},
        {SCENE_STAGE3C, '5', SCENE_STAGE3B_BACK, nullptr},
        {SCENE_STAGE3C, '6', SCENE_STAGE3D, kCalm},
        {SCENE_STAGE3D, '5', SCENE_STAGE4A, kBoss},
        {SCENE_STAGE4A, '5', SCENE_STAGE4B, nullptr},
        {SCENE_STAGE4B, '5', SCENE_ENDING, kBoss},
    };
    // Doors everywhere: wherever the player is, Down goes through one.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scene " << c.scene << ", door " << c.door);
        useMapEverywhere(stagerun::uniformMapHandle(c.door));
        startAllTunes();
        const int frames = run(c.scene, [](int frame) {
            if (frame == 2) headless::setKey(KEY_DOWN, true);
        });
        EXPECT_EQ(frames, 3);
        EXPECT_EQ(game().scene, c.next);
        EXPECT_EQ(game().lives, 3);
        EXPECT_EQ(game().life, 3);
        for (int Sound::*tune : {kRock, kCalm, kBoss}) {
            EXPECT_EQ(playing(tune), tune != c.stopped);
            stopSound(obj.services.sound->*tune);
        }
    }
}

TEST_F(StageRun, TheGroupTuneGoesOnThroughADeathWhileTheBossTuneStartsAgain) {
    const int frameMs = 1000 / 60;
    // 1a: silent for 60 frames, then the tune; a death at frame 100.
    useMap(MAP_1A, stagerun::floorAt(88, 39, 29));
    run(SCENE_STAGE1A, [&](int frame) {
        if (frame == 60) {
            EXPECT_FALSE(playing(kRock));
        }
        if (frame == 61) {
            EXPECT_TRUE(playing(kRock));
        }
        if (frame == 100) game().life = 0;
    });
    EXPECT_EQ(game().scene, SCENE_STAGE1A);
    EXPECT_TRUE(playing(kRock));
    // The restart leaves it playing on, from where it was.
    run(SCENE_STAGE1A, [&](int frame) {
        if (frame == 61) {
            EXPECT_GT(position(kRock), 100 * frameMs);
        }
        if (frame == 62) headless::closeWindow();
    });

    // 1c: the death stops the boss tune; the restart plays it from the top.
    useMap(MAP_1C, stagerun::floorAt(20, 20, 19));
    run(SCENE_STAGE1C, [&](int frame) {
        if (frame == 61) {
            EXPECT_TRUE(playing(kBoss));
        }
        EXPECT_EQ(stage().viewX, 0);
        EXPECT_EQ(stage().viewY, 160);
        if (frame == 100) game().life = 0;
    });
    EXPECT_EQ(game().scene, SCENE_STAGE1C);
    EXPECT_EQ(game().lives, 1); // one life lost in 1a, one here
    EXPECT_FALSE(playing(kBoss));
    // Even a boss tune that still plays starts again from the top.
    playSound(obj.services.sound->bgmBossRock, PLAY_LOOP, 1);
    run(SCENE_STAGE1C, [&](int frame) {
        if (frame == 60) {
            EXPECT_GT(position(kBoss), 50 * frameMs);
        }
        if (frame == 61) {
            EXPECT_LT(position(kBoss), 2 * frameMs);
        }
        if (frame == 62) headless::closeWindow();
    });
}

} // namespace
