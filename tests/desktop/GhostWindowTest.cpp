// Racing a ghost in the real window: a new game started by a file given to
// race (as `duskmarrow --race FILE` does), the wanderer left standing at 1a's
// start. Against the route a second late, the ghost stands with the live
// wanderer for that second, then is drawn where the route was a second
// earlier, tinted and translucent, and nothing else of the picture changes;
// against a game of its own standing still, it lies under the live wanderer.
#include <gtest/gtest.h>
// After GoogleTest: the X11 headers define names such as None and Window.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_syswm.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Desktop.h"
#include "app/Game.h"
#include "app/Main.h"
#include "app/Obj.h"
#include "platform/GhostTrack.h"
#include "platform/Platform.h"
#include "platform/PlayerFiles.h"
#include "platform/ReplayDeck.h"
#include "platform/ReplayFile.h"
#include "platform/State.h"
#include "platform/TestSeam.h"
#include "platform/sdl/SdlState.h"
#include "player/Player.h"
#include "stages/Stage.h"
#include "support/Delayed.h"
#include "support/Files.h"

namespace ghostwindow {

// The frame of the run the pictures are taken at: a second past
// the late ghost's wait, before the route met anything that would send the
// late one another way.
constexpr uint64_t kFrame = 120;
// One while both still stand at the start.
constexpr uint64_t kStanding = 40;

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

void savePicture(const std::vector<uint32_t>& pixels, const std::string& path) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(pixels.data()), 640, 480, 32, 640 * 4, SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr) return;
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
}

struct Seen {
    std::vector<uint32_t> standing, later;
    int liveX = 0, liveY = 0; // the live wanderer on the screen at kFrame
    int viewX = 0, viewY = 0; // its place less its place on the screen
};

class GhostWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        desktop::useWindowManager();
        dir = testfiles::makeScratchFolder("duskmarrow-ghost-window");
        ASSERT_NE(dir, "");
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        GhostTrack::instance().clear();
    }
    void TearDown() override {
        testseam::setFrameWatcher(nullptr);
        GhostTrack::instance().clear();
        unsetenv("XDG_DATA_HOME");
        desktop::shell("rm -rf '" + dir + "'");
    }

    // A new game in this program's window, raced against `ghost` ("" for
    // none), with no key pressed, until frame kFrame of its run.
    Seen play(const std::string& ghost) {
        Seen seen;
        std::atomic<bool> over{false}, done{false};
        std::atomic<unsigned long> window{0};
        testseam::setFrameWatcher([&](bool playing, uint64_t frame) {
            if (window.load() == 0) window = gameWindow();
            if (playing) return;
            if (frame == kStanding) seen.standing = shownPicture();
            if (frame == kFrame) {
                seen.later = shownPicture();
                const Player& p = *obj.currentPlayer;
                seen.liveX = static_cast<int>(p.x - obj.currentStage->viewX);
                seen.liveY = static_cast<int>(p.y - obj.currentStage->viewY);
                seen.viewX = static_cast<int>(p.x) - seen.liveX;
                seen.viewY = static_cast<int>(p.y) - seen.liveY;
                done = true;
            }
        });
        if (ghost.empty()) {
            ReplayDeck::instance().startNewGame();
        } else {
            EXPECT_EQ(raceReplayFile(ghost.c_str()), 1);
        }
        std::thread keys([&] {
            for (int i = 0; i < 500 && window.load() == 0 && !over; ++i)
                SDL_Delay(20);
            // The game pauses without the focus.
            if (window.load() != 0) desktop::focus(window.load());
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!done && !over && std::chrono::steady_clock::now() < end)
                SDL_Delay(10);
            SDL_Event quit;
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        });
        delete new ::Game(Main::Start{});
        over = true;
        keys.join();
        testseam::setFrameWatcher(nullptr);
        return seen;
    }

    std::string runnerState(const std::string& replay, uint64_t frame, double& x, double& y) {
        const std::string script = dir + "/at.txt", state = dir + "/at.json";
        std::ofstream(script) << frame << " state " << state << "\n";
        int status = -1;
        desktop::shell("env SDL_AUDIODRIVER=dummy '" +
                           testfiles::builtProgram("duskmarrow-headless") + "' --replay '" +
                           replay + "' --script '" + script + "' 2>&1",
                       &status);
        std::ifstream in(state);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        const size_t at = text.find("\"player\":{\"x\":");
        if (status != 0 || at == std::string::npos ||
            std::sscanf(text.c_str() + at, "\"player\":{\"x\":%lf,\"y\":%lf", &x, &y) != 2)
            return "no state: " + text;
        return "";
    }

    std::string dir;
};

TEST_F(GhostWindow, TheGhostIsDrawnWhereTheRouteWasASecondEarlier) {
    // The route's keys kept as a replay by the runner, and the same a second late.
    int status = -1;
    desktop::shell("env SDL_AUDIODRIVER=dummy '" + testfiles::builtProgram("duskmarrow-headless") +
                       "' --route tests/route --frames 400 --record '" + dir +
                       "/route.dmreplay' 2>&1",
                   &status);
    ASSERT_EQ(status, 0);
    std::ifstream in(dir + "/route.dmreplay", std::ios::binary);
    ReplayFile route;
    std::string error;
    ASSERT_TRUE(route.decode({std::istreambuf_iterator<char>(in), {}}, error)) << error;
    const std::string late = dir + "/late.dmreplay";
    std::ofstream(late, std::ios::binary) << testreplays::delayed(route, 60).encode();

    // A game standing still, kept; then one raced against that game; then
    // one raced against the late route.
    const Seen alone = play("");
    const std::vector<std::string> kept = PlayerFiles::replayFiles();
    ASSERT_EQ(kept.size(), 1u);
    const Seen self = play(kept[0]);
    const Seen raced = play(late);
    ASSERT_EQ(alone.later.size(), 640u * 480u);
    ASSERT_EQ(self.later.size(), alone.later.size());
    ASSERT_EQ(raced.later.size(), alone.later.size());
    EXPECT_EQ(raced.liveX, alone.liveX);
    EXPECT_EQ(raced.liveY, alone.liveY);

    // Where the ghost belongs: the route a second earlier, moved by the view.
    double x = 0, y = 0;
    ASSERT_EQ(runnerState(dir + "/route.dmreplay", kFrame - 60, x, y), "");
    const int gx = static_cast<int>(x) - raced.viewX, gy = static_cast<int>(y) - raced.viewY;
    std::printf("live wanderer at %d, %d on the screen (view %d, %d); route at %.1f, %.1f\n",
                raced.liveX, raced.liveY, raced.viewX, raced.viewY, x, y);
    ASSERT_GT(gx + 32, 0);
    ASSERT_LT(gx, 640);
    ASSERT_GT(gx - raced.liveX, 32) << "the ghost is ahead, apart from the standing wanderer";

    int inside = 0, outside = 0, untinted = 0;
    for (int py = 0; py < 480; ++py) {
        for (int px = 0; px < 640; ++px) {
            const uint32_t a = alone.later[static_cast<size_t>(py) * 640 + px];
            const uint32_t r = raced.later[static_cast<size_t>(py) * 640 + px];
            if (a == r) continue;
            if (px < gx || px >= gx + 32 || py < gy || py >= gy + 32) {
                ++outside;
                continue;
            }
            ++inside;
            // 40 % of the tint (darkened where the picture is dark) over the picture alone.
            int laid[3];
            for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c;
                laid[c] = (static_cast<int>(r >> shift & 0xFF) * 255 -
                           static_cast<int>(a >> shift & 0xFF) * 153) /
                          102;
            }
            if (!(laid[2] >= 140 && laid[2] <= 240 && laid[0] >= 65 && laid[0] <= 130 &&
                  laid[1] >= 80 && laid[1] <= 150))
                ++untinted;
        }
    }
    EXPECT_GE(inside, 100) << "the ghost at " << gx << ", " << gy;
    EXPECT_EQ(outside, 0) << "nothing but the ghost changes";
    EXPECT_EQ(untinted, 0) << "the ghost is the tint at 40 %";
    // Standing, the ghost shares the live wanderer's place and shows nowhere;
    // so does a ghost that stood all along.
    EXPECT_TRUE(raced.standing == alone.standing) << "the late ghost stands with the wanderer";
    EXPECT_TRUE(self.later == alone.later) << "a ghost that stood lies under the wanderer";

    desktop::shell("mkdir -p '" + testfiles::repositoryRoot() + "/out/ghost'");
    savePicture(raced.later, testfiles::repositoryRoot() + "/out/ghost/window-1a.png");
}

} // namespace ghostwindow
