// The whole game, title to ending picture, in one headless run: the route goes
// through every segment, back through every back door (1b to 1a, 2b to 2a, 3b
// to 3a, 3c to 3b) and forward again, and through the four boss fights. The
// keys of each leg are the ones the playthrough bot found (tests/route/*.keys,
// written by `duskmarrow-bot --record tests/route`); the player reaches every
// door and destroys every boss with its own shots.
//
// Life switch: this test gives the player back the life points a hurt took, in
// the frame hook, which runs inside presentFrame and so before the stage's
// death rule. It does nothing else: it never moves the player, and a fall below
// a segment's fall line still costs a life (which the test reports as a
// failure). The game itself has no such switch; the bot's report tells what
// the route costs without it.
//
// After every frame the test checks the scene code; at the start of every leg
// the entry's start position, the lives and the life points; at its end the
// door (or the boss's fall) and the next scene; and throughout, which of the
// four tunes play, against the rules of who starts and stops each tune.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Main.h"
#include "app/Obj.h"
#include "assets/Graphic.h"
#include "assets/Sound.h"
#include "bosses/Boss1.h"
#include "bosses/Boss2.h"
#include "bosses/Boss2White.h"
#include "bosses/Boss3.h"
#include "platform/Platform.h"
#include "platform/SoundState.h"
#include "platform/headless/Headless.h"
#include "player/Player.h"
#include "stages/Stage.h"
#include "tools/bot/Route.h"
#include "world/Enemy.h"
#include "world/Map.h"

namespace {

enum Tune { NO_TUNE = -1, MENU, ROCK, CALM, BOSS, kTunes };
const char* const kTuneNames[kTunes] = {"bgmMenu", "bgmActionRock", "bgmActionCalm", "bgmBossRock"};

int handleOf(Tune tune) {
    const Sound& sound = *obj.services.sound;
    const int handles[kTunes] = {sound.bgmMenu, sound.bgmActionRock, sound.bgmActionCalm,
                                 sound.bgmBossRock};
    return handles[tune];
}

// The tune a member of Sound names; NO_TUNE for none.
Tune tuneOf(int Sound::*member) {
    if (member == &Sound::bgmMenu) return MENU;
    if (member == &Sound::bgmActionRock) return ROCK;
    if (member == &Sound::bgmActionCalm) return CALM;
    if (member == &Sound::bgmBossRock) return BOSS;
    return NO_TUNE;
}

// How each segment's scene treats the tunes and the fall line, and where it
// puts the player, as the segment's rules and entries say.
struct SceneRules {
    Tune tune = NO_TUNE;    // started at the segment's frame 61
    bool fromStart = false; // started from the top even when it plays (else only when silent)
    bool fallLine = false;
    double fallY = 0;
    // The tunes stopped by leaving through door 5 and door 6.
    Tune stopsBy5 = NO_TUNE, stopsBy6 = NO_TUNE;
    StageStart start = {0, 0, true};
};

SceneRules rulesOf(int scene) {
    SceneRules rules;
    StageId id = kStageCount;
    int entry = 0;
    if (!stageOfScene(scene, id, entry)) {
        ADD_FAILURE() << "no segment for scene " << scene;
        return rules;
    }
    const StageRules& stage = stageRules(id);
    if (stage.music.kind != StageRules::Music::NONE) rules.tune = tuneOf(stage.music.tune);
    rules.fromStart = stage.music.kind == StageRules::Music::FROM_START;
    rules.fallLine = stage.fallLine.active;
    rules.fallY = stage.fallLine.y;
    for (const StageRules::Exit& exit : stage.exits) {
        if (exit.code == 5) rules.stopsBy5 = tuneOf(exit.stops);
        if (exit.code == 6) rules.stopsBy6 = tuneOf(exit.stops);
    }
    rules.start = stageStart(id, entry);
    return rules;
}

bool bossAlive() {
    for (Enemy* e : obj.enemyRegistry) {
        if (dynamic_cast<Boss1*>(e) != nullptr || dynamic_cast<Boss2*>(e) != nullptr ||
            dynamic_cast<Boss2White*>(e) != nullptr || dynamic_cast<Boss3*>(e) != nullptr)
            return true;
    }
    return false;
}

bool touchesTile(const Player& p, int code) {
    bool flags[kTileCodes];
    obj.currentMap->queryTiles(flags, p.x, p.y, Player::kSize, Player::kSize);
    return flags[code];
}

// Plays the route and checks it frame by frame from the frame hook.
class RoutePlay {
  public:
    RoutePlay() {
        for (size_t i = 0; i < route::legs().size(); ++i) {
            route::Recording recording;
            std::string error;
            if (!route::read(route::fileName("tests/route", static_cast<int>(i)), recording,
                             error)) {
                ADD_FAILURE() << error;
            } else {
                EXPECT_EQ(recording.leg, route::legs()[i].name);
                mapsChanged_ = mapsChanged_ || recording.maps != route::mapsFingerprint();
            }
            recordings_.push_back(recording);
        }
    }

    bool loaded() const { return !testing::Test::HasFailure(); }
    // The map files differ from those the keys were recorded on.
    bool mapsChanged() const { return mapsChanged_; }

    void onFrame(int presented) {
        if (presented > kFrameLimit) {
            ADD_FAILURE() << "the route takes more than " << kFrameLimit << " frames";
            headless::closeWindow();
            return;
        }
        Main& game = *obj.services.main;
        if (obj.currentStage == nullptr) {
            outsideStages(game);
        } else {
            inStage(game);
        }
        checkTunes();
    }

    int legsDone() const { return legsDone_; }
    int endingFrames() const { return endingFrames_; }
    int hurts() const { return hurts_; }

  private:
    static constexpr int kFrameLimit = 200000;

    void outsideStages(Main& game) {
        route::holdKeys(0);
        if (stageRunning_) leftStage(game);
        if (legsDone_ == 0) {
            // The title: its tune plays until Z starts a game.
            if (game.scene == SCENE_TITLE) {
                expected_ = {MENU};
                if (++titleFrames_ == route::kTitlePressFrame) route::holdKeys(route::JUMP);
            } else {
                EXPECT_EQ(game.scene, SCENE_STAGE1A);
                EXPECT_EQ(game.lives, 3);
                EXPECT_EQ(game.life, 3);
                expected_.erase(MENU);
            }
            return;
        }
        EXPECT_EQ(game.scene, expectedScene_);
        if (game.scene == SCENE_ENDING && legsDone_ == static_cast<int>(route::legs().size())) {
            // 40 frames of wipe, then the ending picture.
            if (++endingFrames_ == 60) {
                checkEndingPicture();
                headless::closeWindow();
            }
        }
    }

    void inStage(Main& game) {
        const Stage& stage = *obj.currentStage;
        Player& player = *obj.currentPlayer;
        if (stage.frame == 1) startLeg(game, player);
        if (leg_ < 0) return;
        const route::Leg& leg = route::legs()[leg_];
        const route::Recording& recording = recordings_[leg_];
        const SceneRules rules = rulesOf(game.scene);
        stageRunning_ = true;
        EXPECT_EQ(game.scene, runScene_) << "leg " << leg.name << " frame " << stage.frame;

        // The life switch: life points a hurt took come back; nothing else.
        if (game.life > 0 && game.life < 3) {
            game.life = 3;
            ++hurts_;
            ++legHurts_;
        }
        if (rules.fallLine && player.y > rules.fallY) {
            ADD_FAILURE() << "leg " << leg.name << ": the player fell below the line at frame "
                          << stage.frame;
        }
        if (stage.frame == 61 && rules.tune != NO_TUNE) startTune(rules);
        if (stage.frame == 60 && rules.tune != NO_TUNE) {
            positionAt60_ = soundstate::positionMilliseconds(handleOf(rules.tune));
        }

        if (stage.frame < recording.frames()) {
            route::holdKeys(recording.keys[stage.frame - 1]);
            EXPECT_EQ(stage.exitCode, -1)
                << "leg " << leg.name << " ends early, at frame " << stage.frame;
            return;
        }
        route::holdKeys(0);
        if (stage.frame > recording.frames()) {
            ADD_FAILURE() << "leg " << leg.name << " goes on past its last frame "
                          << recording.frames();
            headless::closeWindow();
            return;
        }
        // The leg's last frame: it leaves by its door, or its boss has fallen.
        EXPECT_EQ(stage.exitCode, leg.door) << "leg " << leg.name;
        if (leg.boss) {
            EXPECT_FALSE(bossAlive()) << "leg " << leg.name;
        } else {
            EXPECT_TRUE(touchesTile(player, leg.door)) << "leg " << leg.name;
        }
        EXPECT_EQ(legHurts_, recording.hurts) << "leg " << leg.name;
        expectedScene_ = leg.nextScene;
        const Tune stops = leg.door == 5 ? rules.stopsBy5 : rules.stopsBy6;
        pendingStop_ = stops;
    }

    void startLeg(const Main& game, const Player& player) {
        ++leg_;
        legHurts_ = 0;
        if (leg_ >= static_cast<int>(route::legs().size())) {
            ADD_FAILURE() << "a stage after the last leg";
            leg_ = -1;
            headless::closeWindow();
            return;
        }
        const route::Leg& leg = route::legs()[leg_];
        runScene_ = game.scene;
        SCOPED_TRACE("leg " + leg.name);
        EXPECT_EQ(game.scene, leg.scene);
        // Where the player really stands on the leg's first frame, against the
        // entry's start: the recorded keys were played from there.
        const StageStart start = rulesOf(game.scene).start;
        EXPECT_EQ(player.x, start.x);
        EXPECT_EQ(player.y, start.y);
        EXPECT_EQ(player.facingRight, start.facingRight);
        EXPECT_EQ(game.lives, 3);
        EXPECT_EQ(game.life, 3);
        if (game.scene != leg.scene) {
            leg_ = -1;
            headless::closeWindow();
        }
    }

    void leftStage(const Main& game) {
        stageRunning_ = false;
        ++legsDone_;
        if (pendingStop_ != NO_TUNE) expected_.erase(pendingStop_);
        pendingStop_ = NO_TUNE;
        EXPECT_EQ(game.lives, 3) << "a life was lost";
    }

    void startTune(const SceneRules& rules) {
        const int handle = handleOf(rules.tune);
        const int position = soundstate::positionMilliseconds(handle);
        if (expected_.count(rules.tune) != 0 && !rules.fromStart) {
            // Playing on from the segment before, without a restart.
            EXPECT_GT(position, positionAt60_) << kTuneNames[rules.tune];
        } else {
            EXPECT_LE(position, 17) << kTuneNames[rules.tune] << " starts from the top";
        }
        expected_.insert(rules.tune);
    }

    void checkTunes() {
        for (int t = 0; t < kTunes; ++t) {
            const bool playing = isSoundPlaying(handleOf(static_cast<Tune>(t))) != 0;
            const bool expected = expected_.count(static_cast<Tune>(t)) != 0;
            if (playing != expected && tuneFailures_++ < 5) {
                ADD_FAILURE() << kTuneNames[t] << (playing ? " plays" : " is silent")
                              << " after leg " << legsDone_ << ", scene "
                              << obj.services.main->scene;
            }
        }
    }

    // The ending shows the ending picture whole: drawing that picture again
    // over the back buffer changes no pixel.
    void checkEndingPicture() {
        const std::vector<uint32_t> shown = headless::picture();
        const std::set<uint32_t> colours(shown.begin(), shown.end());
        drawImage(0, 0, obj.services.graphic->clear, 0);
        const std::vector<uint32_t> again = headless::picture();
        ASSERT_EQ(again.size(), shown.size());
        int differing = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            differing += again[i] != shown[i];
        EXPECT_EQ(differing, 0);
        EXPECT_GT(colours.size(), 16u) << "the ending picture is more than a plain screen";
        EXPECT_TRUE(obj.objectRegistry.empty());
    }

    std::vector<route::Recording> recordings_;
    std::set<Tune> expected_;
    int leg_ = -1;
    int legsDone_ = 0;
    int runScene_ = 0;
    int expectedScene_ = SCENE_STAGE1A;
    bool stageRunning_ = false;
    int titleFrames_ = 0;
    int endingFrames_ = 0;
    int hurts_ = 0;
    int legHurts_ = 0;
    int positionAt60_ = 0;
    int tuneFailures_ = 0;
    Tune pendingStop_ = NO_TUNE;
    bool mapsChanged_ = false;
};

TEST(Route, FromTheTitleThroughEveryDoorAndBossToTheEnding) {
    RoutePlay play;
    ASSERT_TRUE(play.loaded());
    headless::enable();
    headless::seedRandom(route::kSeed);
    headless::setFrameHook([&play](int presented) { play.onFrame(presented); });
    delete new Game();
    headless::setFrameHook(nullptr);

    EXPECT_EQ(play.legsDone(), static_cast<int>(route::legs().size()));
    EXPECT_EQ(play.endingFrames(), 60);
    if (testing::Test::HasFailure()) {
        ADD_FAILURE() << (play.mapsChanged() ? "the maps have changed since the route's keys "
                                               "were recorded. "
                                             : "")
                      << "If the game was meant to change, record the route again with "
                         "build/duskmarrow-bot --record tests/route (see tools/bot/README.md).";
    }
    std::printf("route: %d frames, %d hurts given back\n", headless::presentedFrames(),
                play.hurts());
}

} // namespace
