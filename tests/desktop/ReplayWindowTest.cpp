// Replays in the real window under a window manager: a game played by keys as
// a player presses them (shots into the first boss, a death against it), the
// window closed; the game's replay is kept, and watched in the window it shows
// the same pictures at the same frames (read back from the game's picture) and
// ends in the same state. The route's keys written as a replay play in the
// window from a new game to the last boss's fall. A game closed in 2b is
// offered on the next start's title menu and continues there with the lives
// it had; the title's list of replays plays a kept game and the title returns.
#include <gtest/gtest.h>
// After GoogleTest: the X11 headers define names such as None and Window.
#include <SDL.h>
#include <SDL_syswm.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "Desktop.h"
#include "app/Game.h"
#include "app/Main.h"
#include "app/Obj.h"
#include "bosses/Boss1.h"
#include "enemies/Flying_beam.h"
#include "platform/FramePacer.h"
#include "platform/PlayerFiles.h"
#include "platform/ReplayDeck.h"
#include "platform/ReplayFile.h"
#include "platform/State.h"
#include "platform/TestSeam.h"
#include "platform/sdl/SdlState.h"
#include "player/Player.h"
#include "stages/Stage.h"
#include "support/Files.h"
#include "world/Enemy.h"

namespace {

// The game's own picture, as it was last shown: the 640 x 480 back buffer read
// back from the renderer.
std::vector<uint32_t> shownPicture() {
    std::vector<uint32_t> pixels(640 * 480);
    SDL_RenderReadPixels(platform::state().renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(),
                         640 * 4);
    return pixels;
}

unsigned long gameWindow() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (platform::sdlState().window == nullptr ||
        !SDL_GetWindowWMInfo(platform::sdlState().window, &info))
        return 0;
    return info.info.x11.window;
}

// What the state of a game is at a frame, for comparing two runs of it.
struct Moment {
    int scene = 0, lives = 0, life = 0, stageFrame = 0;
    double x = 0, y = 0;
    bool operator==(const Moment& o) const {
        return scene == o.scene && lives == o.lives && life == o.life &&
               stageFrame == o.stageFrame && x == o.x && y == o.y;
    }
};

Moment now() {
    Moment m;
    m.scene = obj.services.main->scene;
    m.lives = obj.services.main->lives;
    m.life = obj.services.main->life;
    if (obj.currentStage != nullptr && obj.currentPlayer != nullptr) {
        m.stageFrame = obj.currentStage->frame;
        m.x = obj.currentPlayer->x;
        m.y = obj.currentPlayer->y;
    }
    return m;
}

int bossHitPoints() {
    for (Enemy* e : obj.enemyRegistry) {
        if (auto* boss = dynamic_cast<Boss1*>(e)) return boss->hitPoints;
    }
    return -1;
}

void hold(unsigned long window, const char* key, int milliseconds) {
    const std::string w = std::to_string(window);
    desktop::shell(std::string("xdotool keydown --window ") + w + " " + key);
    SDL_Delay(milliseconds);
    desktop::shell(std::string("xdotool keyup --window ") + w + " " + key);
}

// Holds F in the window until the game is over: a replay is then
// watched fast.
void holdKeyUntilOver(unsigned long window, const std::atomic<bool>& over) {
    desktop::shell("xdotool keydown --window " + std::to_string(window) + " f");
    while (!over)
        SDL_Delay(20);
    desktop::shell("xdotool keyup --window " + std::to_string(window) + " f");
}

// Closes the window as a player does, through the window manager. A close the
// window manager missed (a busy machine) is asked again, and at last SDL is
// told of a quit from outside, so that the test never waits for ever.
void closeByWindowManager(unsigned long window, const std::atomic<bool>& over) {
    for (int attempt = 0; attempt < 3 && !over; ++attempt) {
        desktop::focus(window);
        desktop::press(0, "alt+F4");
        for (int i = 0; i < 30 && !over; ++i)
            SDL_Delay(100);
    }
    if (!over) {
        SDL_Event quit;
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

class ReplayWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        desktop::useWindowManager();
        dir = testfiles::makeScratchFolder("duskmarrow-replays");
        ASSERT_NE(dir, "");
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
    }
    void TearDown() override {
        testseam::setFastFactor(4);
        testseam::setFrameWatcher(nullptr);
        unsetenv("XDG_DATA_HOME");
        desktop::shell("rm -rf '" + dir + "'");
    }

    // Runs the whole game in this program's window until it ends, while
    // `player` (on another thread) presses keys as a player does.
    template <typename Player> void runGame(Player player, const Main::Start& start = {}) {
        std::atomic<bool> over{false};
        std::thread keys([&] {
            // The window, once it is shown.
            unsigned long window = 0;
            for (int i = 0; i < 500 && window == 0 && !over; ++i) {
                SDL_Delay(20);
                window = windowId.load();
            }
            // Keys go to the window with the focus, as a player's do; without
            // it the game would pause.
            if (window != 0) desktop::focus(window);
            if (window != 0) player(window, over);
        });
        delete new ::Game(start);
        over = true;
        keys.join();
    }

    // Notes the window's id from the game's own thread.
    void noteWindow() {
        if (windowId.load() == 0) windowId = gameWindow();
    }

    std::string dir;
    std::atomic<unsigned long> windowId{0};
};

constexpr int kEvery = 30; // frames between the pictures compared

TEST_F(ReplayWindow, AGamePlayedByKeysIsKeptAndWatchedShowsTheSamePictures) {
    // The first boss's room with one life left and one life point.
    Main::Start start;
    start.scene = SCENE_STAGE1C;
    start.lives = 1;
    start.life = 1;

    std::map<uint64_t, std::vector<uint32_t>> played, watched;
    std::map<uint64_t, Moment> playedMoments, watchedMoments;
    int fewestBossPoints = 1 << 30, firstBossPoints = -1, fewestLives = 99;
    // What the player (on the other thread) waits for, as the game's thread
    // sees it: the frames of the game, the room's frame, and the last frame
    // compared with no lives left.
    std::atomic<int64_t> frames{0}, roomFrame{-1}, comparedWithNoLives{-1};
    testseam::setFrameWatcher([&](bool playing, uint64_t frame) {
        noteWindow();
        if (!playing) {
            frames = static_cast<int64_t>(frame);
            roomFrame = obj.currentStage != nullptr ? obj.currentStage->frame : -1;
        }
        if (frame % kEvery != 0) return;
        (playing ? watched : played)[frame] = shownPicture();
        (playing ? watchedMoments : playedMoments)[frame] = now();
        if (!playing && obj.currentStage != nullptr) {
            const int points = bossHitPoints();
            if (firstBossPoints < 0) firstBossPoints = points;
            if (points >= 0) fewestBossPoints = std::min(fewestBossPoints, points);
            fewestLives = std::min(fewestLives, obj.services.main->lives);
            if (fewestLives == 0) comparedWithNoLives = static_cast<int64_t>(frame);
        }
    });

    runGame(
        [&](unsigned long window, std::atomic<bool>& over) {
            const auto until = [&](const auto& done, int seconds) {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
                while (!done() && !over && std::chrono::steady_clock::now() < end)
                    SDL_Delay(10);
                return done();
            };
            // The room shown for half a second.
            until([&] { return roomFrame >= 30; }, 20);
            // Shots at the boss from where the wanderer stands...
            const std::string w = std::to_string(window);
            desktop::shell("timeout 10 xdotool key --window " + w + " --delay 150 x x x x x x x x");
            // ...then straight into it, until the last life point is gone and the
            // room starts again with no lives left.
            for (int tries = 0; tries < 6 && !over && comparedWithNoLives < 0; ++tries) {
                desktop::shell("xdotool keydown --window " + w + " Right");
                until([&] { return comparedWithNoLives >= 0; }, 1);
                desktop::shell("xdotool keyup --window " + w + " Right");
                if (comparedWithNoLives < 0) hold(window, "Left", 300);
            }
            // A few more frames of the room after that, then the window is closed.
            const int64_t seen = frames;
            until([&] { return frames >= seen + 2 * kEvery; }, 10);
            closeByWindowManager(window, over);
        },
        start);

    EXPECT_LT(fewestBossPoints, firstBossPoints) << "a shot hit the boss";
    EXPECT_EQ(fewestLives, 0) << "the wanderer died";
    const std::vector<std::string> kept = PlayerFiles::replayFiles();
    ASSERT_EQ(kept.size(), 1u) << "the game's replay is kept";
    EXPECT_NE(kept[0].find("_1c.dmreplay"), std::string::npos) << kept[0];

    // Watched in the window, it shows the same pictures at the same frames.
    std::string bytes;
    ASSERT_TRUE(PlayerFiles::readWhole(kept[0], bytes));
    ReplayFile replay;
    std::string error;
    ASSERT_TRUE(replay.decode(bytes, error)) << error;
    std::printf("1c's game: %llu frames, %zu bytes\n",
                static_cast<unsigned long long>(replay.frames()), bytes.size());
    ASSERT_TRUE(ReplayDeck::instance().play(replay, false, error)) << error;
    // Watched four times as fast (a key held, as a player may): the replay's
    // clock drives the game, not the machine's, so the pace changes nothing.
    runGame(holdKeyUntilOver);

    ASSERT_GT(played.size(), 5u);
    int differing = 0;
    for (const auto& [frame, picture] : played) {
        const auto seen = watched.find(frame);
        if (seen == watched.end()) {
            ADD_FAILURE() << "frame " << frame << " was not shown when watched";
            continue;
        }
        if (seen->second != picture && differing++ < 3)
            ADD_FAILURE() << "frame " << frame << " shows another picture";
        EXPECT_TRUE(watchedMoments[frame] == playedMoments[frame]) << "frame " << frame;
    }
    EXPECT_EQ(differing, 0) << "of " << played.size() << " pictures compared";
}

TEST_F(ReplayWindow, TheRoutesKeysPlayToTheLastBossesFall) {
    // The route's keys kept as a replay by the runner beside this program.
    const std::string runner = testfiles::builtProgram("duskmarrow-headless");
    int status = -1;
    desktop::shell("env SDL_AUDIODRIVER=dummy '" + runner + "' --route tests/route --record '" +
                       dir + "/route.dmreplay' 2>&1",
                   &status);
    ASSERT_EQ(status, 0);
    std::ifstream in(dir + "/route.dmreplay", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ReplayFile replay;
    std::string error;
    ASSERT_TRUE(replay.decode(bytes, error)) << error;

    Moment last;
    bool bossFell = false;
    testseam::setFrameWatcher([&](bool playing, uint64_t) {
        noteWindow();
        if (!playing || obj.currentStage == nullptr) return;
        last = now();
        bossFell = obj.currentStage->exitCode == 5 && obj.services.main->scene == SCENE_STAGE4B;
    });
    ASSERT_TRUE(ReplayDeck::instance().play(replay, false, error)) << error;
    // Watched fast, a key held all the way: faster than a player's four times
    // (which GameWindow.AReplayWatchedWithAKeyHeldShowsEveryFourthFrame checks),
    // as fast as the machine runs it, showing every 32nd frame.
    testseam::setFastFactor(32);
    runGame(holdKeyUntilOver);
    EXPECT_TRUE(bossFell) << "ended in scene " << last.scene << " at frame " << last.stageFrame;
    EXPECT_EQ(last.lives, 3);
}

// Escape pressed while a seek runs unseen waits for it: the seek comes to its
// frame, and the menu opens over that frame, drawn.
TEST_F(ReplayWindow, EscapeDuringASeekOpensTheMenuOnceTheSeekIsDone) {
    ReplayFile replay;
    std::string error;
    ASSERT_TRUE(replay.decode(testfiles::readFile(testfiles::repositoryRoot() +
                                                  "/tests/fuzz/corpus/replay/whole-route.dmreplay"),
                              error))
        << error;
    constexpr uint64_t kSought = 9000;
    bool asked = false;
    std::atomic<uint64_t> shown{0};
    testseam::setFrameWatcher([&](bool playing, uint64_t frame) {
        noteWindow();
        if (!playing) return;
        ReplayDeck& deck = ReplayDeck::instance();
        if (!asked && frame == 60) {
            asked = true;
            deck.seek(kSought);
            SDL_Event escape{};
            escape.type = SDL_KEYDOWN;
            escape.key.state = SDL_PRESSED;
            escape.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
            escape.key.keysym.sym = SDLK_ESCAPE;
            SDL_PushEvent(&escape);
        }
        if (!deck.seeking()) shown = frame;
    });
    ASSERT_TRUE(ReplayDeck::instance().play(replay, false, error)) << error;
    int amber = 0;
    uint64_t shownWithMenu = 0;
    runGame([&](unsigned long window, const std::atomic<bool>& over) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!over && std::chrono::steady_clock::now() < giveUp) {
            const desktop::Picture shot = desktop::grab(window, "escape-during-seek");
            amber = desktop::amberPixels(shot);
            if (amber > 100 && platform::sdlState().menu.isOpen()) {
                shownWithMenu = shown;
                break;
            }
            SDL_Delay(100);
        }
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    EXPECT_TRUE(asked);
    EXPECT_GT(amber, 100) << "the menu is drawn";
    EXPECT_EQ(shownWithMenu, kSought) << "the menu opened over the frame sought";
}

// What the rules hold at a frame, as far as the pace could change it: where
// the game is, the wanderer, the shots and every enemy's place.
struct Rules {
    int scene = 0, lives = 0, life = 0, stageFrame = -1;
    double x = 0, y = 0;
    long shots = 0;
    std::vector<double> enemies; // x and y of each, in the registry's order
    bool operator==(const Rules& o) const {
        return scene == o.scene && lives == o.lives && life == o.life &&
               stageFrame == o.stageFrame && x == o.x && y == o.y && shots == o.shots &&
               enemies == o.enemies;
    }
};

std::ostream& operator<<(std::ostream& out, const Rules& r) {
    out << "scene " << r.scene << ", " << r.lives << " lives of " << r.life << ", room frame "
        << r.stageFrame << ", wanderer at " << r.x << "," << r.y << ", " << r.shots
        << " shots, enemies at";
    for (size_t i = 0; i + 1 < r.enemies.size(); i += 2)
        out << " " << r.enemies[i] << "," << r.enemies[i + 1];
    return out;
}

Rules rulesNow() {
    Rules r;
    r.scene = obj.services.main->scene;
    r.lives = obj.services.main->lives;
    r.life = obj.services.main->life;
    if (obj.currentStage != nullptr) r.stageFrame = obj.currentStage->frame;
    if (obj.currentStage != nullptr && obj.currentPlayer != nullptr) {
        r.x = obj.currentPlayer->x;
        r.y = obj.currentPlayer->y;
    }
    r.shots = static_cast<long>(obj.shotRegistry.size());
    for (const Enemy* e : obj.enemyRegistry) {
        r.enemies.push_back(e->x);
        r.enemies.push_back(e->y);
    }
    return r;
}

// The number after "name": from `from` on in the runner's JSON state; the
// position after it goes back in `from`.
double jsonNumber(const std::string& json, const std::string& name, size_t& from) {
    const size_t at = json.find("\"" + name + "\":", from);
    if (at == std::string::npos) {
        from = std::string::npos;
        return 0;
    }
    char* end = nullptr;
    const char* start = json.c_str() + at + name.size() + 3;
    const double value = std::strtod(start, &end);
    from = at + name.size() + 3 + static_cast<size_t>(end - start);
    return value;
}

// The same from the runner's state (tools/runner/State.cpp writes it).
Rules rulesOf(const std::string& json) {
    Rules r;
    size_t at = 0;
    r.scene = static_cast<int>(jsonNumber(json, "scene", at));
    r.lives = static_cast<int>(jsonNumber(json, "lives", at));
    r.life = static_cast<int>(jsonNumber(json, "life", at));
    if (json.find("\"stage\":{") != std::string::npos) {
        at = json.find("\"stage\":{");
        r.stageFrame = static_cast<int>(jsonNumber(json, "frame", at));
    }
    if (json.find("\"player\":{") != std::string::npos) {
        at = json.find("\"player\":{");
        r.x = jsonNumber(json, "x", at);
        r.y = jsonNumber(json, "y", at);
    }
    at = json.find("\"shots\":");
    r.shots = static_cast<long>(jsonNumber(json, "shots", at));
    const size_t list = json.find("\"enemyList\":[");
    const size_t listEnd = json.find(']', list);
    for (at = list; list != std::string::npos;) {
        const double x = jsonNumber(json, "x", at);
        if (at == std::string::npos || at > listEnd) break;
        r.enemies.push_back(x);
        r.enemies.push_back(jsonNumber(json, "y", at));
    }
    return r;
}

// The player's slowest pace, 50 %, set in the settings: the window runs 30
// updates a second and its clock at half speed, so every update sees the same
// clock step as at full pace and the game is the one full pace plays. Played
// in 3a from its back door, where the flying beam fires down at the wanderer
// running right under it and then hangs still for two seconds of the clock.
TEST_F(ReplayWindow, AtHalfPaceTheGameIsTheSameGameAtHalfTheUpdatesASecond) {
    const std::string config = testfiles::makeScratchFolder("duskmarrow-pace");
    ASSERT_NE(config, "");
    desktop::shell("mkdir -p '" + config + "/duskmarrow' && printf 'speed = 50\\n' > '" + config +
                   "/duskmarrow/settings.conf'");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    Main::Start start;
    start.scene = SCENE_STAGE3A_BACK;

    // Seen from the game's own thread at every frame: the frames so far, the
    // pacer's updates and the machine's time at the first frame and now, the
    // updates the flying beam was held for, and the rules' state.
    std::atomic<int64_t> frames{0};
    int64_t firstUpdates = -1, lastUpdates = 0;
    std::chrono::steady_clock::time_point firstAt, lastAt;
    int heldFor = 0, holds = 0;
    bool holding = false;
    Rules last;
    testseam::setFrameWatcher([&](bool playing, uint64_t frame) {
        noteWindow();
        if (playing) return;
        const FramePacer& pacer = *platform::sdlState().pacer;
        lastAt = std::chrono::steady_clock::now();
        lastUpdates = pacer.updates();
        if (firstUpdates < 0) {
            firstUpdates = lastUpdates;
            firstAt = lastAt;
        }
        bool held = false;
        for (Enemy* e : obj.enemyRegistry) {
            if (auto* beam = dynamic_cast<Flying_beam*>(e)) held = held || beam->pause.firing;
        }
        if (held && holds == 0) ++heldFor;
        if (!held && holding) ++holds;
        holding = held;
        last = rulesNow();
        frames = static_cast<int64_t>(frame);
    });

    runGame(
        [&](unsigned long window, std::atomic<bool>& over) {
            const auto until = [&](int64_t frame) {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (frames < frame && !over && std::chrono::steady_clock::now() < end)
                    SDL_Delay(10);
            };
            const std::string w = std::to_string(window);
            desktop::shell("xdotool keydown --window " + w + " Right");
            // Shots once the wanderer is down below the beam's height.
            until(90);
            for (int shot = 0; shot < 8 && !over; ++shot) {
                desktop::shell("xdotool key --window " + w + " x");
                until(90 + 20 * (shot + 1));
            }
            until(270);
            desktop::shell("xdotool keyup --window " + w + " Right");
            closeByWindowManager(window, over);
        },
        start);
    unsetenv("XDG_CONFIG_HOME");
    desktop::shell("rm -rf '" + config + "'");

    // The beam's hold after its burst lasted two seconds of the clock, 120
    // updates as at full pace (121 when the readings fall a millisecond
    // short). A frame shown late moves the clock on by more than a step, so
    // on a busy machine the hold may end a little sooner, never later.
    EXPECT_EQ(holds, 1) << "the flying beam fired once and went on";
    EXPECT_GE(heldFor, 100);
    EXPECT_LE(heldFor, 121);
    // Never faster than 30 updates a second (a pacer running late may catch
    // up by a quarter of a second at most).
    const int64_t updates = lastUpdates - firstUpdates;
    const double seconds = std::chrono::duration<double>(lastAt - firstAt).count();
    EXPECT_GT(updates, 240);
    EXPECT_GE(seconds, updates / 30.0 - 0.25) << updates << " updates";
    std::printf("%lld updates in %.3f s\n", static_cast<long long>(updates), seconds);

    // The game kept says it was played at 50 %, and its clock steps are those
    // of full pace: 16 or 17 ms. Not every one: Xvfb's presents pass for a
    // display's own pacing, whose refreshes are not quite 60 a second, and a
    // frame shown late or not at all makes a longer or shorter step, at full
    // pace as at any other.
    const std::vector<std::string> kept = PlayerFiles::replayFiles();
    ASSERT_EQ(kept.size(), 1u);
    std::string bytes, error;
    ASSERT_TRUE(PlayerFiles::readWhole(kept[0], bytes));
    ReplayFile replay;
    ASSERT_TRUE(replay.decode(bytes, error)) << error;
    EXPECT_EQ(replay.speed, 50);
    EXPECT_EQ(replay.frames(), static_cast<uint64_t>(frames.load()));
    std::map<uint32_t, int> steps;
    for (const uint32_t step : replay.clockSteps)
        ++steps[step];
    std::string seen;
    for (const auto& [step, count] : steps)
        seen += " " + std::to_string(count) + " of " + std::to_string(step) + " ms";
    EXPECT_GT(2 * (steps[16] + steps[17]), static_cast<int>(replay.frames())) << "steps:" << seen;

    // Played by the runner, which has no pace of its own and runs every
    // update as soon as it can, the replay ends where the window's game
    // ended: the rules took nothing from the pace but the keys and the
    // clock's steps the replay keeps.
    int status = -1;
    desktop::shell("env SDL_AUDIODRIVER=dummy '" + testfiles::builtProgram("duskmarrow-headless") +
                       "' --replay '" + kept[0] + "' --state '" + dir + "/end.json' 2>&1",
                   &status);
    ASSERT_EQ(status, 0);
    const Rules ran = rulesOf(testfiles::readFile(dir + "/end.json"));
    EXPECT_EQ(ran, last);
}

// The program as a player starts it, its save folder and settings in `dir`.
class TitleMenu {
  public:
    explicit TitleMenu(const std::string& dir) : dir_(dir) {
        pid_ = desktop::spawn("cd '" + dir + "' && exec env XDG_DATA_HOME='" + dir +
                              "' XDG_CONFIG_HOME='" + dir +
                              "/config' ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 '" +
                              testfiles::builtProgram("duskmarrow") + "' 2>>'" + dir + "/err.txt'");
        window_ = pid_ > 0 ? desktop::windowOfProcess(pid_) : 0;
        if (window_ != 0) desktop::focus(window_);
    }
    ~TitleMenu() {
        if (pid_ > 0) desktop::finish(pid_, 0);
    }
    bool up() const { return window_ != 0; }

    // Grabs until the picture satisfies `done`, for twenty seconds at most.
    template <typename Done> desktop::Picture grabUntil(const std::string& name, Done done) {
        desktop::Picture shot;
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             std::chrono::steady_clock::now() < end;) {
            shot = desktop::grab(window_, name);
            if (shot.width > 0 && done(shot)) break;
            usleep(200 * 1000);
        }
        return shot;
    }
    // The title once it is steady: two grabs alike.
    desktop::Picture title(const std::string& name) {
        desktop::Picture last;
        return grabUntil(name, [&](const desktop::Picture& shot) {
            const bool same = shot.pixels == last.pixels && shot.at(320, 120) != 0;
            last = shot;
            return same;
        });
    }
    // Keys typed to the focused window as a player types them, a moment apart.
    void keys(const std::string& names) {
        desktop::focus(window_);
        desktop::shell("timeout 30 xdotool key --delay 120 " + names + " 2>/dev/null");
    }
    // Closes the window as a player does; the game's exit status.
    // Closes the window as a player does, through the window manager; a close
    // the window manager missed (a busy machine) is asked again. The game's
    // exit status, or -1 when it did not end.
    int close() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            desktop::focus(window_);
            desktop::press(0, "alt+F4");
            for (int i = 0; i < 100; ++i) {
                int raw = 0;
                if (waitpid(pid_, &raw, WNOHANG) == pid_) {
                    pid_ = 0;
                    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                }
                usleep(100 * 1000);
            }
        }
        const int status = desktop::finish(pid_, 10);
        pid_ = 0;
        return status;
    }
    std::string err() const {
        std::ifstream in(dir_ + "/err.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::string dir_;
    pid_t pid_ = 0;
    unsigned long window_ = 0;
};

using desktop::amberPixels;

ReplayFile newestKept() {
    ReplayFile replay;
    const std::vector<std::string> kept = PlayerFiles::replayFiles();
    std::string bytes, error;
    if (kept.empty() || !PlayerFiles::readWhole(kept.back(), bytes) || !replay.decode(bytes, error))
        ADD_FAILURE() << "no replay could be read: " << error;
    return replay;
}

TEST_F(ReplayWindow, ClosedIn2bTheTitleContinuesThereWithTwoLivesAndListsTheGames) {
    // A game closed in 2b with 2 lives (here started there, in this program's
    // own window).
    Main::Start start;
    start.scene = SCENE_STAGE2B;
    start.lives = 2;
    start.life = 3;
    // Closed once 2b has run for a second.
    std::atomic<int> roomFrame{-1};
    testseam::setFrameWatcher([&](bool, uint64_t) {
        noteWindow();
        roomFrame = obj.currentStage != nullptr ? obj.currentStage->frame : -1;
    });
    runGame(
        [&](unsigned long window, std::atomic<bool>& over) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (roomFrame < 60 && !over && std::chrono::steady_clock::now() < end)
                SDL_Delay(10);
            closeByWindowManager(window, over);
        },
        start);
    std::string text;
    ASSERT_TRUE(PlayerFiles::readWhole(dir + "/duskmarrow/continue.txt", text));
    EXPECT_EQ(text, "continue 8 2 3\n");

    {
        // Started again: the title's menu offers to continue from 2b, second
        // after the menu's own "Continue" (which only closes it).
        TitleMenu game(dir);
        ASSERT_TRUE(game.up());
        game.title("replays-title");
        game.keys("Escape");
        game.grabUntil("replays-title-menu",
                       [](const desktop::Picture& s) { return amberPixels(s) > 100; });
        game.keys("Down Return");
        SDL_Delay(2500);
        EXPECT_EQ(game.close(), 0) << game.err();
    }
    // The game continued is kept like any other: it started at 2b's entry
    // with 2 lives of 3 life points.
    ASSERT_EQ(PlayerFiles::replayFiles().size(), 2u);
    const ReplayFile continued = newestKept();
    EXPECT_EQ(continued.startScene, SCENE_STAGE2B);
    EXPECT_EQ(continued.startLives, 2);
    EXPECT_EQ(continued.startLife, 3);
    EXPECT_GT(continued.frames(), 60u);

    {
        // The list of replays: the newest, chosen, plays and the title returns.
        TitleMenu game(dir);
        ASSERT_TRUE(game.up());
        const desktop::Picture title = game.title("replays-title-again");
        game.keys("Escape Down Down Return");
        const desktop::Picture list = game.grabUntil(
            "replays-list", [](const desktop::Picture& s) { return amberPixels(s) > 100; });
        EXPECT_GT(amberPixels(list), 100) << "no list";
        game.keys("Return");
        const desktop::Picture playing =
            game.grabUntil("replays-playing", [&](const desktop::Picture& s) {
                return s.pixels != list.pixels && amberPixels(s) == 0;
            });
        EXPECT_NE(playing.pixels, title.pixels) << "the replay did not play";
        const desktop::Picture back = game.grabUntil(
            "replays-back", [&](const desktop::Picture& s) { return s.pixels == title.pixels; });
        EXPECT_TRUE(back.pixels == title.pixels) << "the title did not come back";
        EXPECT_EQ(game.close(), 0) << game.err();
    }
    EXPECT_EQ(PlayerFiles::replayFiles().size(), 2u) << "watching a replay keeps no new one";
}

} // namespace
