// What the game keeps of a player's games in the save folder, played on the
// headless back end with the save folder in a fresh temporary folder: every
// game's replay, the newest twenty of them, and the game to continue (written
// when the game is left mid-segment, cleared by a game over); a folder that
// cannot be written costs only what would have been kept.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/Game.h"
#include "app/Main.h"
#include "app/Obj.h"
#include "platform/PlayerFiles.h"
#include "platform/ReplayDeck.h"
#include "platform/ReplayFile.h"
#include "platform/headless/Headless.h"
#include "stages/Stage.h"
#include "support/Files.h"

namespace {

class KeptGames : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = testfiles::makeScratchFolder("duskmarrow-kept");
        ASSERT_FALSE(dir.empty());
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
    }
    void TearDown() override {
        headless::setFrameHook(nullptr);
        unsetenv("XDG_DATA_HOME");
        EXPECT_TRUE(testfiles::removeFolder(dir));
    }

    // Runs the game from `start` on the headless back end, keeping what the
    // window keeps, with `onFrame` called after every frame shown; the window
    // closes after `frames` frames.
    template <typename OnFrame> void play(const Main::Start& start, int frames, OnFrame onFrame) {
        headless::enable();
        ReplayDeck::instance().reset(true);
        headless::setFrameHook([&](int frame) {
            onFrame(frame);
            if (frame >= frames) headless::closeWindow();
        });
        delete new Game(start);
        headless::setFrameHook(nullptr);
    }

    static Main::Start at(int scene, int lives, int life) {
        Main::Start start;
        start.scene = scene;
        start.lives = lives;
        start.life = life;
        return start;
    }

    std::string dir;
};

std::string readText(const std::string& path) {
    std::string text;
    PlayerFiles::readWhole(path, text);
    return text;
}

TEST_F(KeptGames, LeftIn2bWithTwoLivesTheGameContinuesAt2bsEntry) {
    // Hurt once on the way: the continue gives the life held at the entry.
    play(at(SCENE_STAGE2B, 2, 3), 200, [](int frame) {
        if (frame == 100) obj.services.main->life = 1;
    });
    EXPECT_EQ(readText(dir + "/duskmarrow/continue.txt"), "continue 8 2 3\n");
    ASSERT_EQ(PlayerFiles::replayFiles().size(), 1u);
    const std::string kept = PlayerFiles::replayFiles()[0];
    EXPECT_EQ(kept.substr(kept.size() - 12), "_2b.dmreplay") << kept;
    EXPECT_EQ(kept.rfind(dir + "/duskmarrow/replays/", 0), 0u) << kept;

    // Started again and continued: 2b's entry with 2 lives of 3 life points.
    int seenScene = 0, seenLives = 0, seenLife = 0;
    play(Main::Start(), 120, [&](int frame) {
        if (frame == 3) EXPECT_TRUE(ReplayDeck::instance().continueGame());
        if (obj.currentStage != nullptr && obj.currentStage->frame == 1) {
            seenScene = obj.services.main->scene;
            seenLives = obj.services.main->lives;
            seenLife = obj.services.main->life;
        }
    });
    EXPECT_EQ(seenScene, SCENE_STAGE2B);
    EXPECT_EQ(seenLives, 2);
    EXPECT_EQ(seenLife, 3);
}

TEST_F(KeptGames, AGameCutOffWithoutWarningIsKeptFromItsSegmentsEntry) {
    // What a reloaded page or a crash leaves: the files as they were while
    // the game ran, before the game could end.
    std::string continued, keptName, keptBytes;
    play(at(SCENE_STAGE2B, 2, 3), 100, [&](int frame) {
        if (frame != 50) return;
        continued = readText(dir + "/duskmarrow/continue.txt");
        const auto kept = PlayerFiles::replayFiles();
        if (kept.size() == 1) keptName = kept[0];
        keptBytes = readText(keptName);
    });
    EXPECT_EQ(continued, "continue 8 2 3\n");
    EXPECT_EQ(keptName.substr(keptName.size() - std::min<size_t>(keptName.size(), 12)),
              "_2b.dmreplay");
    ReplayFile replay;
    std::string error;
    EXPECT_TRUE(replay.decode(keptBytes, error)) << error;
    // When the game ends, its whole replay takes the place of the one kept
    // so far rather than being kept beside it.
    const auto kept = PlayerFiles::replayFiles();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], keptName);
    ASSERT_TRUE(replay.decode(readText(keptName), error)) << error;
    EXPECT_GE(replay.frames(), 100u);
}

TEST_F(KeptGames, AGameOverClearsTheGameToContinue) {
    play(at(SCENE_STAGE2A, 0, 3), 100, [](int) {});
    ASSERT_EQ(readText(dir + "/duskmarrow/continue.txt"), "continue 6 0 3\n");
    // The last life lost: the title comes back and there is nothing to continue.
    bool sawTitle = false;
    play(at(SCENE_STAGE2A, 0, 3), 200, [&](int frame) {
        if (frame == 50) obj.services.main->life = 0;
        sawTitle = sawTitle || obj.services.main->scene == SCENE_TITLE;
    });
    EXPECT_TRUE(sawTitle);
    EXPECT_FALSE(std::ifstream(dir + "/duskmarrow/continue.txt").good());
    ReplayDeck::Start start;
    EXPECT_FALSE(ReplayDeck::readContinue(start));
    EXPECT_EQ(PlayerFiles::replayFiles().size(), 2u);
}

TEST_F(KeptGames, OnlyTheNewestTwentyReplaysAreKept) {
    ASSERT_TRUE([&] {
        std::string error;
        return PlayerFiles::makeFolders(dir + "/duskmarrow/replays", error);
    }());
    for (int day = 1; day <= 25; ++day) {
        char name[64];
        std::snprintf(name, sizeof name, "/duskmarrow/replays/2026-11-%02d_10-00-00_1a.dmreplay",
                      day);
        std::ofstream(dir + name) << "old";
    }
    std::ofstream(dir + "/duskmarrow/replays/notes.txt") << "not a replay";
    play(at(SCENE_STAGE1A, 3, 3), 30, [](int) {});
    const auto kept = PlayerFiles::replayFiles();
    ASSERT_EQ(kept.size(), 20u);
    EXPECT_NE(kept.front().find("2026-11-07"), std::string::npos) << "the six oldest went";
    EXPECT_EQ(kept.back(), ReplayDeck::instance().lastKept());
    EXPECT_TRUE(std::ifstream(dir + "/duskmarrow/replays/notes.txt").good());
}

TEST_F(KeptGames, TheListShowsDateSegmentAndLengthAndNamesWhatCannotBePlayed) {
    play(at(SCENE_STAGE3C, 3, 3), 250, [](int) {});
    std::ofstream(dir + "/duskmarrow/replays/2026-12-01_09-30-00_4b.dmreplay") << "damaged";
    const auto list = ReplayDeck::keptReplays();
    ASSERT_EQ(list.size(), 2u);
    const ReplayDeck::Kept& game = list[0];
    EXPECT_EQ(game.path, ReplayDeck::instance().lastKept()) << "newest first";
    EXPECT_EQ(game.segment, "3c");
    EXPECT_EQ(game.length, "0:04") << "250 frames";
    EXPECT_EQ(game.date.size(), 16u) << game.date;
    EXPECT_TRUE(game.playable) << game.reason;
    const ReplayDeck::Kept& damaged = list[1];
    EXPECT_EQ(damaged.date, "2026-12-01 09:30");
    EXPECT_FALSE(damaged.playable);
    EXPECT_NE(damaged.reason.find("not a Duskmarrow replay"), std::string::npos) << damaged.reason;
    std::string error;
    EXPECT_FALSE(ReplayDeck::instance().playKept(damaged.path, error));
    EXPECT_FALSE(error.empty());
}

// The date a kept replay's name tells, read from its path on either system
// (Windows writes its folders with backslashes), and a date the system cannot
// write as local time: the replay is still named, and listed by its name's date.
TEST_F(KeptGames, DatesComeFromTheNameOnEverySystemAndFromAnyDate) {
    const struct {
        const char* path;
        const char* date;
    } kNames[] = {
        {"/home/p/.local/share/duskmarrow/replays/2026-12-15_18-14-38_2b.dmreplay",
         "2026-12-15 18:14"},
        {"C:\\Users\\p\\AppData\\Roaming\\Duskmarrow\\replays\\2026-12-15_18-14-38_2b.dmreplay",
         "2026-12-15 18:14"},
        {"C:\\Users\\p\\replays/2026-01-02_03-04-05_ending.dmreplay", "2026-01-02 03:04"},
        {"2026-12-15_18-14-38_1a.dmreplay", "2026-12-15 18:14"},
        {"C:\\Users\\p\\replays\\mine.dmreplay", ""},
        {"/tmp/a-long-folder_name/x.dmreplay", ""},
    };
    for (const auto& name : kNames)
        EXPECT_EQ(ReplayDeck::dateOfName(name.path), name.date) << name.path;

    ReplayFile far;
    far.date = INT64_MAX;
    far.reachedScene = SCENE_STAGE1A;
    EXPECT_EQ(ReplayDeck::localStamp(far.date, "%Y"), "");
    EXPECT_EQ(ReplayDeck::fileName(far), "0000-00-00_00-00-00_1a.dmreplay");
    play(at(SCENE_STAGE1A, 3, 3), 30, [](int) {});
    ReplayFile kept = ReplayDeck::instance().current();
    kept.date = INT64_MAX;
    std::ofstream(dir + "/duskmarrow/replays/2026-11-30_08-00-00_1a.dmreplay") << kept.encode();
    bool listed = false;
    for (const ReplayDeck::Kept& game : ReplayDeck::keptReplays()) {
        if (game.path.find("2026-11-30") == std::string::npos) continue;
        listed = true;
        EXPECT_EQ(game.date, "2026-11-30 08:00");
        EXPECT_TRUE(game.playable) << game.reason;
    }
    EXPECT_TRUE(listed);
}

// A game slowed for a moment keeps its slowest pace in its run, which the
// timer shows and the bests are judged by, as in its replay.
TEST_F(KeptGames, TheRunKeepsItsSlowestPaceAsTheReplayDoes) {
    ReplayDeck& deck = ReplayDeck::instance();
    int seenAt100 = 0;
    play(at(SCENE_STAGE1A, 3, 3), 200, [&](int frame) {
        if (frame == 100) deck.notePace(50);
        if (frame == 110) deck.notePace(100);
        if (frame == 150) seenAt100 = deck.run().speed;
    });
    EXPECT_EQ(seenAt100, 50) << "back at full pace, the run still says 50 %";
    EXPECT_EQ(deck.run().speed, 50);
    EXPECT_EQ(deck.current().speed, 50);
    deck.notePace(100);
}

// The title shows a best run's time only while the best run's kept replay
// holds it: bests.txt is a plain file anyone can write.
TEST_F(KeptGames, TheBestRunIsShownOnlyWhileItsReplayHoldsIt) {
    play(at(SCENE_STAGE1A, 3, 3), 5, [](int) {});
    ReplayFile route;
    std::string why;
    ASSERT_TRUE(route.decode(
        readText(testfiles::repositoryRoot() + "/tests/fuzz/corpus/replay/whole-route.dmreplay"),
        why))
        << why;
    ASSERT_EQ(mkdir((dir + "/duskmarrow/bests").c_str(), 0755), 0);
    ReplayDeck::Bests best;
    best.run = route.frames();
    EXPECT_FALSE(ReplayDeck::bestRunHolds(best, why)) << "no replay kept";
    ReplayFile practice = route;
    practice.practice = true;
    ReplayFile lives = route;
    lives.startLives = 9;
    const struct {
        const ReplayFile* kept;
        uint64_t run;
        bool holds;
    } kCases[] = {{&route, route.frames(), true},
                  {&route, route.frames() - 600, false},
                  {&route, 0, false},
                  {&practice, route.frames(), false},
                  {&lives, route.frames(), false}};
    for (const auto& c : kCases) {
        std::ofstream(dir + "/duskmarrow/bests/run.dmreplay", std::ios::binary) << c.kept->encode();
        best.run = c.run;
        EXPECT_EQ(ReplayDeck::bestRunHolds(best, why), c.holds) << c.run << ": " << why;
    }
}

TEST_F(KeptGames, AFolderThatCannotBeWrittenLeavesTheGamePlaying) {
    // The save folder's place is taken by a plain file.
    std::ofstream(dir + "/duskmarrow") << "in the way";
    testing::internal::CaptureStderr();
    int lastFrame = 0;
    for (int game = 0; game < 2; ++game)
        play(at(SCENE_STAGE1A, 3, 3), 90, [&](int frame) { lastFrame = frame; });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lastFrame, 90) << "the game played on";
    const size_t first = said.find("replays will not be kept");
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("replays will not be kept", first + 1), std::string::npos)
        << "said once: " << said;
    EXPECT_NE(said.find("the game to continue will not be kept"), std::string::npos) << said;
}

} // namespace
