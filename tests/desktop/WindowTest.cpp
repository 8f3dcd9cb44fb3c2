// The game window under a window manager: after the window manager resizes the window,
// and after F11 or Alt+Enter, the 640 x 480 picture fills the largest 4:3 area
// of the window, centred, with black around it; and keys tapped between frames.
#include <gtest/gtest.h>
// After GoogleTest: the X11 headers define names such as None and Window.
#include <SDL.h>
#include <SDL_syswm.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Desktop.h"
#include "platform/Internal.h"
#include "platform/Platform.h"

namespace {

// Four quadrants of different colours, so that a picture shown stretched,
// shifted or upside down is told from the right one.
constexpr uint32_t kQuadrants[4] = {0xC83C28, 0x28C850, 0x3C50DC, 0xF0F0F0};

void drawQuadrants() {
    for (int q = 0; q < 4; ++q) {
        const uint32_t c = kQuadrants[q];
        const int x = (q % 2) * 320;
        const int y = (q / 2) * 240;
        drawBox(x, y, x + 320, y + 240, makeColor(c >> 16, (c >> 8) & 0xFF, c & 0xFF), 1);
    }
}

unsigned long xWindow() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(platform::state().window, &info)) return 0;
    return info.info.x11.window;
}

void runFrames(int count) {
    for (int i = 0; i < count; ++i) {
        processMessages();
        drawQuadrants();
        presentFrame();
    }
}

bool near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift <= 16; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                     static_cast<int>((b >> shift) & 0xFF)) > 12)
            return false;
    }
    return true;
}

// Checks that the picture fills the largest 4:3 area of the grab, centred.
void expectFilled(const desktop::Picture& shot, const std::string& what) {
    SCOPED_TRACE(what + ": " + std::to_string(shot.width) + " x " + std::to_string(shot.height));
    ASSERT_GT(shot.width, 0) << "no picture could be read back";
    int w = shot.width;
    int h = shot.height;
    if (w * 3 > h * 4) {
        w = h * 4 / 3;
    } else {
        h = w * 3 / 4;
    }
    const int x0 = (shot.width - w) / 2;
    const int y0 = (shot.height - h) / 2;
    // Every quadrant's middle and its corners, a pixel in.
    for (int q = 0; q < 4; ++q) {
        const int left = x0 + (q % 2) * w / 2;
        const int top = y0 + (q / 2) * h / 2;
        const int points[5][2] = {{left + w / 4, top + h / 4},
                                  {left + 1, top + 1},
                                  {left + w / 2 - 2, top + 1},
                                  {left + 1, top + h / 2 - 2},
                                  {left + w / 2 - 2, top + h / 2 - 2}};
        for (const auto& p : points) {
            EXPECT_TRUE(near(shot.at(p[0], p[1]), kQuadrants[q]))
                << "quadrant " << q << " at " << p[0] << "," << p[1] << ": " << std::hex
                << shot.at(p[0], p[1]);
        }
    }
    // Black just outside the area, wherever there is an outside.
    for (int y = 0; y < shot.height; y += 7) {
        for (int x = 0; x < shot.width; x += 7) {
            const bool inside = x >= x0 - 1 && x <= x0 + w && y >= y0 - 1 && y <= y0 + h;
            if (!inside) {
                ASSERT_EQ(shot.at(x, y), 0u) << "not black at " << x << "," << y;
            }
        }
    }
}

class GameWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        setWindowMode(1);
        ASSERT_EQ(platformInit(), 0);
        window = xWindow();
        ASSERT_NE(window, 0u);
        desktop::focus(window);
        // The game waits while its window is in the background. A window
        // manager on a busy machine may take the focus away for a moment and
        // give it to no one; a player would click the window, and so does this.
        keeper = std::thread([this] {
            while (!stopping) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                const bool focused =
                    (SDL_GetWindowFlags(platform::state().window) & SDL_WINDOW_INPUT_FOCUS) != 0;
                if (!stopping && !focused)
                    desktop::shell("timeout 5 xdotool windowactivate " + std::to_string(window) +
                                   " 2>/dev/null");
            }
        });
        runFrames(10);
    }
    void TearDown() override {
        stopping = true;
        if (keeper.joinable()) keeper.join();
        platformEnd();
    }

    // Resizes through the window manager, as a player dragging an edge does.
    void resize(int width, int height) {
        desktop::shell("timeout 5 xdotool windowsize " + std::to_string(window) + " " +
                       std::to_string(width) + " " + std::to_string(height));
        settle();
    }
    // Types the keys as a player does, to the focused window, until the window
    // changes size (a busy window manager may hand over the focus late).
    void key(const std::string& keys) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            desktop::focus(window);
            desktop::press(0, keys);
            if (settle()) return;
        }
    }
    // Frames until the window has changed size (when a change is awaited, for
    // at most five seconds) and then stays the same for ten frames.
    bool settle(bool awaitChange = true) {
        int startW = 0, startH = 0;
        SDL_GetWindowSize(platform::state().window, &startW, &startH);
        int lastW = startW, lastH = startH, steady = 0;
        bool changed = !awaitChange;
        for (int i = 0; i < 300 && (!changed || steady < 10); ++i) {
            runFrames(1);
            int w = 0, h = 0;
            SDL_GetWindowSize(platform::state().window, &w, &h);
            changed = changed || w != startW || h != startH;
            steady = (w == lastW && h == lastH) ? steady + 1 : 0;
            lastW = w;
            lastH = h;
        }
        runFrames(3);
        return changed;
    }

    unsigned long window = 0;
    std::atomic<bool> stopping{false};
    std::thread keeper;
};

TEST_F(GameWindow, ThePictureFillsTheLargestFourByThreeAreaAfterEveryResize) {
    expectFilled(desktop::grab(window, "start"), "at the start");
    const int sizes[][2] = {{1280, 960}, {1000, 600}, {800, 800}, {1100, 825}};
    for (const auto& size : sizes) {
        resize(size[0], size[1]);
        const desktop::Picture shot = desktop::grab(window, "resized-" + std::to_string(size[0]) +
                                                                "x" + std::to_string(size[1]));
        EXPECT_EQ(shot.width, size[0]);
        EXPECT_EQ(shot.height, size[1]);
        expectFilled(shot, "resized");
    }
}

TEST_F(GameWindow, FullscreenFillsTheScreenAndComesBack) {
    for (const char* keys : {"F11", "alt+Return"}) {
        SCOPED_TRACE(keys);
        key(keys);
        const desktop::Picture full = desktop::grab(window, std::string("fullscreen-") + keys);
        EXPECT_EQ(full.width, 1600);
        EXPECT_EQ(full.height, 1200);
        expectFilled(full, "fullscreen");
        key(keys);
        const desktop::Picture back = desktop::grab(window, std::string("windowed-") + keys);
        EXPECT_LT(back.width, 1600);
        expectFilled(back, "windowed again");
    }
}

} // namespace

namespace {

// A key pressed and released between two frames still counts as held at the
// next reading, and only at that one.
TEST_F(GameWindow, ATapBetweenTwoFramesIsSeenOnce) {
    constexpr int kZ = 0x2C;
    unsigned char keys[256];
    desktop::focus(window);
    runFrames(3);
    readKeyboard(keys);
    ASSERT_EQ(keys[kZ], 0);
    desktop::press(window, "z");
    // Both the press and the release are in the queue by now.
    SDL_Delay(100);
    processMessages();
    readKeyboard(keys);
    EXPECT_EQ(keys[kZ], 1);
    processMessages();
    readKeyboard(keys);
    EXPECT_EQ(keys[kZ], 0);
}

} // namespace

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Xvfb shows presents at once, whatever vsync asks: the pacer falls back to
// its timer and keeps 60 frames a second without spinning the processor.
TEST_F(GameWindow, SixtyFramesASecondOnADisplayThatDoesNotPace) {
    runFrames(60);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    for (int i = 0; i < 180; ++i) {
        processMessages();
        presentFrame();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuSeconds() - cpuStart;
    EXPECT_NEAR(seconds, 3.0, 0.1);
    // Showing the frame costs something under a software X server; the waiting
    // itself must cost next to nothing (a pacer that spins takes a whole core).
    EXPECT_LT(cpu / seconds, 0.5) << cpu << " s of processor time in " << seconds << " s";
    std::printf("180 frames in %.3f s, %.3f s of processor time\n", seconds, cpu);
}

} // namespace
