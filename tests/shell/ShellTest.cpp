// The shell through the headless seam: the title, the wipe between scenes, the
// ending picture, and closing the window from each of them. Every test runs
// the real game and looks at it after each frame.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/Game.h"
#include "app/Main.h"
#include "app/Obj.h"
#include "assets/Input.h"
#include "assets/Sound.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"

namespace {

// Runs the game from the given start; onFrame runs after every presented frame.
// The window is closed after `limit` frames at the latest. Returns the number
// of frames presented.
int runGame(int scene, int lives, int life, const std::function<void(int)>& onFrame,
            int limit = 600) {
    headless::enable();
    headless::setFrameHook([&](int frame) {
        onFrame(frame);
        if (frame >= limit) headless::closeWindow();
    });
    Main::Start start;
    start.scene = scene;
    start.lives = lives;
    start.life = life;
    delete new Game(start);
    headless::setFrameHook(nullptr);
    return headless::presentedFrames();
}

Main& game() {
    return *obj.services.main;
}
Input& input() {
    return *obj.services.input;
}

// The keys the title must not react to.
const int kOtherKeys[] = {KEY_X,      KEY_LEFT,  KEY_RIGHT,  KEY_DOWN, KEY_UP,
                          KEY_RETURN, KEY_SPACE, KEY_ESCAPE, 0x15 /* Y */};

TEST(Title, ZStartsTheFirstSegmentWithThreeLivesOfThreePoints) {
    std::vector<int> scenes;
    bool tuneOnTitle = false;
    bool tuneAfterTitle = true;
    bool stageRan = false;
    const int frames = runGame(SCENE_TITLE, 1, 1, [&](int frame) {
        scenes.push_back(game().scene);
        stageRan = stageRan || obj.currentStage != nullptr;
        if (frame == 3) tuneOnTitle = isSoundPlaying(obj.services.sound->bgmMenu) != 0;
        if (frame == 5) headless::setKey(KEY_Z, true);
        if (frame == 6) {
            EXPECT_EQ(game().lives, 3);
            EXPECT_EQ(game().life, 3);
            tuneAfterTitle = isSoundPlaying(obj.services.sound->bgmMenu) != 0;
        }
        // Closing during the wipe ends the program before the segment starts.
        if (frame == 12) headless::closeWindow();
    });
    EXPECT_EQ(frames, 12);
    EXPECT_EQ(scenes, (std::vector<int>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_FALSE(stageRan);
    EXPECT_TRUE(tuneOnTitle);
    EXPECT_FALSE(tuneAfterTitle);
}

TEST(Title, NoKeyButZStartsAGame) {
    std::vector<int> scenes;
    runGame(SCENE_TITLE, 3, 3, [&](int frame) {
        scenes.push_back(game().scene);
        for (int i = 0; i < 9; ++i) {
            if (frame == 5 + 2 * i) headless::setKey(kOtherKeys[i], true);
            if (frame == 6 + 2 * i) headless::setKey(kOtherKeys[i], false);
        }
        if (frame == 20) {
            for (int key : kOtherKeys)
                headless::setKey(key, true);
        }
        if (frame == 30) headless::closeWindow();
    });
    EXPECT_EQ(scenes, std::vector<int>(30, SCENE_TITLE));
}

// After a game over with Z still held from the segment, the title waits for Z
// to be released and pressed again; its tune starts again and the segment's
// tune stops.
TEST(Title, ZHeldFromTheSegmentBeforeMustBePressedAgain) {
    std::vector<int> scenes;
    bool segmentTune = false;
    bool titleTune = false;
    bool segmentTuneOnTitle = true;
    const int frames = runGame(SCENE_STAGE1A, 0, 3, [&](int frame) {
        scenes.push_back(game().scene);
        if (frame == 1) headless::setKey(KEY_Z, true);
        // The last life runs out on frame 70: the title follows the wipe
        // (frames 71 to 110) from frame 111 on.
        if (frame == 70) {
            segmentTune = isSoundPlaying(obj.services.sound->bgmActionRock) != 0;
            game().life = 0;
        }
        if (frame == 115) {
            titleTune = isSoundPlaying(obj.services.sound->bgmMenu) != 0;
            segmentTuneOnTitle = isSoundPlaying(obj.services.sound->bgmActionRock) != 0;
        }
        if (frame == 130) headless::setKey(KEY_Z, false);
        if (frame == 132) headless::setKey(KEY_Z, true);
        if (frame == 134) headless::closeWindow();
    });
    EXPECT_EQ(frames, 134);
    for (int frame = 1; frame <= 70; ++frame)
        EXPECT_EQ(scenes[frame - 1], 2) << frame;
    for (int frame = 71; frame <= 132; ++frame)
        EXPECT_EQ(scenes[frame - 1], 1) << frame;
    EXPECT_EQ(scenes[132], 2);
    EXPECT_TRUE(segmentTune);
    EXPECT_TRUE(titleTune);
    EXPECT_FALSE(segmentTuneOnTitle);
}

// Over a white picture, frame i of the wipe shows the black bars [40j, 40j + i)
// of every 40-pixel band, over the full height.
TEST(Wipe, BarsGrowOnePixelAFrameOverTheLastPicture) {
    int checked = 0;
    runGame(SCENE_TITLE, 3, 3, [&](int frame) {
        if (frame == 3) {
            drawBox(0, 0, 640, 480, makeColor(255, 255, 255), 1);
            headless::setKey(KEY_Z, true);
        }
        if (frame < 4 || frame > 43) return;
        const int i = frame - 4;
        EXPECT_EQ(game().scene, SCENE_STAGE1A);
        for (int y : {0, 1, 240, 478, 479}) {
            for (int x = 0; x < 640; ++x) {
                const uint32_t expected = (x % 40) < i ? 0x000000u : 0xFFFFFFu;
                ASSERT_EQ(headless::pixel(x, y), expected)
                    << "wipe frame " << i << " at " << x << "," << y;
            }
        }
        ++checked;
        if (frame == 43) headless::closeWindow();
    });
    EXPECT_EQ(checked, 40);
}

// The keyboard is not refreshed during the wipe, so the segment's first refresh
// compares with the title's last one.
TEST(Wipe, KeysAreComparedWithTheLastRefreshBeforeTheWipe) {
    struct Case {
        const char* name;
        std::function<void(int)> keys;
        int key;
        bool held;
        bool justPressed;
    };
    const Case cases[] = {
        {"Z held across the wipe", [](int) {}, KEY_Z, true, false},
        {"Z released and pressed again during the wipe",
         [](int frame) {
             if (frame == 10) headless::setKey(KEY_Z, false);
             if (frame == 40) headless::setKey(KEY_Z, true);
         },
         KEY_Z, true, false},
        {"X pressed during the wipe",
         [](int frame) {
             if (frame == 20) headless::setKey(KEY_X, true);
         },
         KEY_X, true, true},
        {"Z released during the wipe",
         [](int frame) {
             if (frame == 20) headless::setKey(KEY_Z, false);
         },
         KEY_Z, false, false},
    };
    for (const Case& c : cases) {
        bool looked = false;
        runGame(SCENE_TITLE, 3, 3, [&](int frame) {
            if (frame == 3) headless::setKey(KEY_Z, true);
            c.keys(frame);
            // Frames 4 to 43 are the wipe; 44 is the segment's first frame.
            if (frame == 44) {
                ASSERT_NE(obj.currentStage, nullptr) << c.name;
                EXPECT_EQ(input().held(c.key), c.held) << c.name;
                EXPECT_EQ(input().justPressed(c.key), c.justPressed) << c.name;
                looked = true;
                headless::closeWindow();
            }
        });
        EXPECT_TRUE(looked) << c.name;
    }
}

TEST(Ending, KeysDoNothingAndOnlyClosingEndsIt) {
    std::vector<int> scenes;
    bool stageRan = false;
    const int frames = runGame(SCENE_ENDING, 2, 1, [&](int frame) {
        scenes.push_back(game().scene);
        stageRan = stageRan || obj.currentStage != nullptr;
        for (int i = 0; i < 9; ++i) {
            if (frame == 10 + 5 * i) headless::setKey(kOtherKeys[i], true);
            if (frame == 12 + 5 * i) headless::setKey(kOtherKeys[i], false);
        }
        if (frame == 60) headless::setKey(KEY_Z, true);
        if (frame == 90) headless::closeWindow();
    });
    EXPECT_EQ(frames, 90);
    EXPECT_EQ(scenes, std::vector<int>(90, SCENE_ENDING));
    EXPECT_FALSE(stageRan);
}

// Closing the window ends the program within one frame, whatever is running;
// closed during the wipe, the next scene shows no frame at all.
TEST(Closing, EndsTheProgramWithinOneFrame) {
    struct Case {
        const char* name;
        int scene;
        int lives;
        int pressZAt;
        int loseLastLifeAt;
        int closeAt;
    };
    const Case cases[] = {
        {"title", SCENE_TITLE, 3, 0, 0, 25},
        {"first frame of the wipe after the title", SCENE_TITLE, 3, 3, 0, 4},
        {"wipe after the title", SCENE_TITLE, 3, 3, 0, 20},
        {"last frame of the wipe after the title", SCENE_TITLE, 3, 3, 0, 43},
        {"segment", SCENE_TITLE, 3, 3, 0, 120},
        {"segment started directly", SCENE_STAGE2B, 3, 0, 0, 30},
        // Game over on frame 5: frames 6 to 45 are the wipe back to the title.
        {"last frame of the wipe before the title", SCENE_STAGE1A, 0, 0, 5, 45},
        {"ending", SCENE_ENDING, 3, 0, 0, 7},
    };
    for (const Case& c : cases) {
        bool titleAfterGameOver = false;
        const int frames = runGame(c.scene, c.lives, 3, [&](int frame) {
            if (frame == c.pressZAt) headless::setKey(KEY_Z, true);
            if (frame == c.loseLastLifeAt) game().life = 0;
            if (c.loseLastLifeAt != 0 && frame == c.loseLastLifeAt + 1) {
                titleAfterGameOver = game().scene == SCENE_TITLE;
            }
            if (frame == c.closeAt) headless::closeWindow();
        });
        EXPECT_EQ(frames, c.closeAt) << c.name;
        if (c.loseLastLifeAt != 0) {
            EXPECT_TRUE(titleAfterGameOver) << c.name;
        }
    }
}

} // namespace
