// Replays in the real window under a window manager: a game played by keys as
// a player presses them (shots into the first boss, a death against it), the
// window closed; the game's replay is kept, and watched in the window it shows
// the same pictures at the same frames (read back from the game's picture) and
// ends in the same state. The route's keys written as a replay play in the
// window from a new game to the last boss's fall.
#include <gtest/gtest.h>
// After GoogleTest: the X11 headers define names such as None and Window.
#include <SDL.h>
#include <SDL_syswm.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Desktop.h"
#include "app/Game.h"
#include "app/Main.h"
#include "app/Obj.h"
#include "bosses/Boss1.h"
#include "platform/ReplayDeck.h"
#include "platform/ReplayFile.h"
#include "platform/SaveFolder.h"
#include "platform/State.h"
#include "platform/sdl/SdlState.h"
#include "player/Player.h"
#include "stages/Stage.h"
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

class ReplayWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        desktop::useWindowManager();
        char path[] = "/tmp/duskmarrow-replays-XXXXXX";
        ASSERT_NE(mkdtemp(path), nullptr);
        dir = path;
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
    }
    void TearDown() override {
        ReplayDeck::instance().setFrameWatcher(nullptr);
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
            if (window != 0) player(window, over);
        });
        delete new Game(start);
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

void hold(unsigned long window, const char* key, int milliseconds) {
    const std::string w = std::to_string(window);
    desktop::shell(std::string("xdotool keydown --window ") + w + " " + key);
    SDL_Delay(milliseconds);
    desktop::shell(std::string("xdotool keyup --window ") + w + " " + key);
}

void closeByWindowManager(unsigned long window) {
    desktop::focus(window);
    desktop::press(0, "alt+F4");
}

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
    ReplayDeck::instance().setFrameWatcher([&](bool playing, uint64_t frame) {
        noteWindow();
        if (frame % kEvery != 0) return;
        (playing ? watched : played)[frame] = shownPicture();
        (playing ? watchedMoments : playedMoments)[frame] = now();
        if (!playing && obj.currentStage != nullptr) {
            const int points = bossHitPoints();
            if (firstBossPoints < 0) firstBossPoints = points;
            if (points >= 0) fewestBossPoints = std::min(fewestBossPoints, points);
            fewestLives = std::min(fewestLives, obj.services.main->lives);
        }
    });

    runGame([](unsigned long window, std::atomic<bool>& over) {
        SDL_Delay(1500);
        // Shots at the boss from where the wanderer stands...
        for (int shot = 0; shot < 8 && !over; ++shot) {
            desktop::press(window, "x");
            SDL_Delay(150);
        }
        // ...then straight into it, until the last life point is gone and the
        // room starts again with no lives left.
        for (int tries = 0; tries < 6 && !over; ++tries) {
            hold(window, "Right", 900);
            hold(window, "Left", 300);
        }
        SDL_Delay(500);
        closeByWindowManager(window);
    }, start);

    EXPECT_LT(fewestBossPoints, firstBossPoints) << "a shot hit the boss";
    EXPECT_EQ(fewestLives, 0) << "the wanderer died";
    const std::vector<std::string> kept = SaveFolder::replayFiles();
    ASSERT_EQ(kept.size(), 1u) << "the game's replay is kept";
    EXPECT_NE(kept[0].find("_1c.dmreplay"), std::string::npos) << kept[0];

    // Watched in the window, it shows the same pictures at the same frames.
    std::string bytes;
    ASSERT_TRUE(SaveFolder::readWhole(kept[0], bytes));
    ReplayFile replay;
    std::string error;
    ASSERT_TRUE(replay.decode(bytes, error)) << error;
    std::printf("1c's game: %llu frames, %zu bytes\n",
                static_cast<unsigned long long>(replay.frames()), bytes.size());
    ASSERT_TRUE(ReplayDeck::instance().play(replay, false, error)) << error;
    runGame([](unsigned long, std::atomic<bool>&) {});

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
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string here(self, length > 0 ? static_cast<size_t>(length) : 0);
    const std::string runner = here.substr(0, here.rfind('/') + 1) + "duskmarrow-headless";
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
    ReplayDeck::instance().setFrameWatcher([&](bool playing, uint64_t) {
        noteWindow();
        if (!playing || obj.currentStage == nullptr) return;
        last = now();
        bossFell = obj.currentStage->exitCode == 5 && obj.services.main->scene == SCENE_STAGE4B;
    });
    ASSERT_TRUE(ReplayDeck::instance().play(replay, false, error)) << error;
    // Watched four times as fast, a key held all the way.
    runGame([](unsigned long window, std::atomic<bool>& over) {
        desktop::shell("xdotool keydown --window " + std::to_string(window) + " space");
        while (!over)
            SDL_Delay(100);
        desktop::shell("xdotool keyup --window " + std::to_string(window) + " space");
    });
    EXPECT_TRUE(bossFell) << "ended in scene " << last.scene << " at frame " << last.stageFrame;
    EXPECT_EQ(last.lives, 3);
}

} // namespace
