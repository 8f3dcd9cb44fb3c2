// The game window on a bare X display (no window manager, so nothing moves the
// focus or the window but the test): after resizes the 640 x 480 picture fills the largest 4:3 area
// of the window, centred, with black around it; keys tapped between frames; the pace of the frames.
#include <gtest/gtest.h>
// After GoogleTest: the X11 headers define names such as None and Window.
#include <SDL.h>
#include <SDL_syswm.h>

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "Desktop.h"
#include "platform/Internal.h"
#include "platform/Platform.h"
#include "platform/ReplayDeck.h"
#include "platform/ReplayFile.h"
#include "platform/State.h"
#include "platform/sdl/SdlState.h"
#include "support/Files.h"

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
    if (!SDL_GetWindowWMInfo(platform::sdlState().window, &info)) return 0;
    return info.info.x11.window;
}

void runFrames(int count) {
    for (int i = 0; i < count; ++i) {
        processMessages();
        drawQuadrants();
        presentFrame();
    }
}

// Waits until the X server's press and release of the key have both reached
// SDL's queue, without handling them there: the next processMessages then
// finds a whole tap between two frames. Five seconds at most.
bool awaitTap(SDL_Scancode key) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        SDL_PumpEvents();
        SDL_Event events[64];
        const int count = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_KEYUP, SDL_KEYUP);
        for (int i = 0; i < count; ++i)
            if (events[i].key.keysym.scancode == key) return true;
        SDL_Delay(5);
    }
    return false;
}

// Waits until SDL has seen the key go down (or up), for five seconds at most.
bool awaitKeyHeld(SDL_Scancode key, bool held) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        SDL_PumpEvents();
        if ((SDL_GetKeyboardState(nullptr)[key] != 0) == held) return true;
        SDL_Delay(5);
    }
    return false;
}

bool near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift <= 16; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                     static_cast<int>((b >> shift) & 0xFF)) > 12)
            return false;
    }
    return true;
}

// What is wrong with the grab: "" when the picture fills the largest 4:3 area
// of it, centred, with black around it.
std::string fault(const desktop::Picture& shot) {
    if (shot.width <= 0) return "no picture could be read back";
    const desktop::Area area = desktop::pictureArea(shot.width, shot.height);
    const int x0 = area.x, y0 = area.y, w = area.w, h = area.h;
    char text[160];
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
            if (!near(shot.at(p[0], p[1]), kQuadrants[q])) {
                std::snprintf(text, sizeof text, "quadrant %d at %d,%d shows %06x", q, p[0], p[1],
                              shot.at(p[0], p[1]));
                return text;
            }
        }
    }
    // Black just outside the area, wherever there is an outside.
    return desktop::blackAround(shot, area, 7);
}

class GameWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        setWindowMode(1);
        ASSERT_EQ(platformInit(), 0);
        window = xWindow();
        ASSERT_NE(window, 0u);
        runFrames(10);
    }
    void TearDown() override { platformEnd(); }

    // Resizes through the window manager, as a player dragging an edge does.
    // From the top-left corner, so that the window is not cut down to stay on
    // the screen.
    void resize(int width, int height) {
        desktop::shell("timeout 5 xdotool windowmove " + std::to_string(window) + " 0 0");
        desktop::shell("timeout 5 xdotool windowsize " + std::to_string(window) + " " +
                       std::to_string(width) + " " + std::to_string(height));
        settle();
    }
    // Frames until the window has changed size (when a change is awaited, for
    // at most five seconds) and then stays the same for ten frames.
    bool settle(bool awaitChange = true) {
        int startW = 0, startH = 0;
        SDL_GetWindowSize(platform::sdlState().window, &startW, &startH);
        int lastW = startW, lastH = startH, steady = 0;
        bool changed = !awaitChange;
        for (int i = 0; i < 300 && (!changed || steady < 10); ++i) {
            runFrames(1);
            int w = 0, h = 0;
            SDL_GetWindowSize(platform::sdlState().window, &w, &h);
            changed = changed || w != startW || h != startH;
            steady = (w == lastW && h == lastH) ? steady + 1 : 0;
            lastW = w;
            lastH = h;
        }
        runFrames(3);
        return changed;
    }

    // Grabs the window until the picture fills it (on a busy machine the
    // renderer may learn the new size a few frames late), for five seconds at
    // most. Expects it filled, and the grab to be the given size when one is given.
    desktop::Picture expectFilled(const std::string& name, int width = 0, int height = 0) {
        desktop::Picture shot;
        std::string wrong = "not grabbed";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!wrong.empty() && std::chrono::steady_clock::now() < end) {
            runFrames(2);
            shot = desktop::grab(window, name);
            wrong = fault(shot);
            if (width != 0 && (shot.width != width || shot.height != height))
                wrong = "the window is " + std::to_string(shot.width) + " x " +
                        std::to_string(shot.height);
        }
        EXPECT_EQ(wrong, "") << name << ", " << shot.width << " x " << shot.height;
        return shot;
    }

    unsigned long window = 0;
};

TEST_F(GameWindow, ThePictureFillsTheLargestFourByThreeAreaAfterEveryResize) {
    expectFilled("start", 640, 480);
    const int sizes[][2] = {{1280, 960}, {1000, 600}, {800, 800}, {1100, 825}};
    for (const auto& size : sizes) {
        resize(size[0], size[1]);
        expectFilled("resized-" + std::to_string(size[0]) + "x" + std::to_string(size[1]), size[0],
                     size[1]);
    }
}

} // namespace

namespace {

// A key pressed and released between two frames still counts as held at the
// next reading, and only at that one.
TEST_F(GameWindow, ATapBetweenTwoFramesIsSeenOnce) {
    constexpr int kZ = KEY_Z;
    unsigned char keys[256];
    runFrames(3);
    readKeyboard(keys);
    ASSERT_EQ(keys[kZ], 0);
    desktop::press(window, "z");
    ASSERT_TRUE(awaitTap(SDL_SCANCODE_Z));
    processMessages();
    readKeyboard(keys);
    EXPECT_EQ(keys[kZ], 1);
    processMessages();
    readKeyboard(keys);
    EXPECT_EQ(keys[kZ], 0);
}

// A controller made by SDL itself, with the standard buttons and axes.
SDL_Joystick* plugInPad(int* deviceIndex) {
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) return nullptr;
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    const std::string mapping =
        std::string(guid) +
        ",Test pad,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,rightstick:b8,"
        "leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,"
        "leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,";
    SDL_GameControllerAddMapping(mapping.c_str());
    *deviceIndex = index;
    return SDL_JoystickOpen(index);
}

// Counts the pad's button changes SDL has queued, so that a test knows when a
// press and its release are both waiting to be handled.
std::atomic<int> padButtonEvents{0};

int countPadButtons(void*, SDL_Event* event) {
    if (event->type == SDL_CONTROLLERBUTTONDOWN || event->type == SDL_CONTROLLERBUTTONUP)
        ++padButtonEvents;
    return 0;
}

// The keyboard is not read during a wipe (the game pumps the window's messages
// through it without reading the keys) nor while paused: a tap there, of Z on
// the keyboard or of the pad's south button (Z's action), is not seen
// afterwards as a fresh press. One frame of the game is a pump and a reading;
// a frame of the wipe is a pump alone.
TEST_F(GameWindow, ATapDuringAWipeIsNotSeenAfterIt) {
    constexpr int kZ = KEY_Z;
    unsigned char keys[256];
    int index = -1;
    SDL_Joystick* pad = plugInPad(&index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    SDL_AddEventWatch(countPadButtons, nullptr);
    processMessages();
    readKeyboard(keys);
    ASSERT_TRUE(SDL_IsGameController(index)) << "SDL did not take it for a game controller";
    // The press and the release both reach SDL's queue before the wipe's next
    // pump, so that the pump finds a whole tap between two frames.
    const auto tapZ = [&] {
        desktop::press(window, "z");
        return awaitTap(SDL_SCANCODE_Z);
    };
    const auto tapSouthButton = [&] {
        const int before = padButtonEvents;
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
        SDL_JoystickUpdate();
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
        SDL_JoystickUpdate();
        return padButtonEvents - before == 2;
    };
    const struct {
        const char* what;
        std::function<bool()> tap;
    } kTaps[] = {{"Z on the keyboard", tapZ}, {"the pad's south button", tapSouthButton}};
    for (const auto& tap : kTaps) {
        for (const int tappedAt : {0, 40}) {
            SCOPED_TRACE(testing::Message() << tap.what << " tapped at wipe frame " << tappedAt);
            for (int i = 0; i < 41; ++i) {
                if (i == tappedAt) ASSERT_TRUE(tap.tap()) << "the tap did not reach SDL";
                processMessages();
                presentFrame();
            }
            // The first frame after the wipe.
            processMessages();
            readKeyboard(keys);
            EXPECT_EQ(keys[kZ], 0);
        }
    }
    SDL_DelEventWatch(countPadButtons, nullptr);
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
}

TEST_F(GameWindow, ATapWhilePausedIsNotSeenAfterThePause) {
    constexpr int kRight = KEY_RIGHT;
    unsigned char keys[256];
    processMessages();
    readKeyboard(keys);
    // A player pauses, taps Right in the pause (in the menu, where it does
    // nothing) and goes on. The pause holds the game inside processMessages
    // until the second Escape closes the menu.
    const std::string key = "timeout 5 xdotool key --window " + std::to_string(window) + " ";
    const pid_t player =
        desktop::spawn(key + "Escape; sleep 0.5; " + key + "Right; sleep 0.5; " + key + "Escape");
    bool paused = false;
    int raw = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(player, &raw, WNOHANG) == 0 && std::chrono::steady_clock::now() < end) {
        const auto frameStart = std::chrono::steady_clock::now();
        processMessages();
        paused = paused ||
                 std::chrono::steady_clock::now() - frameStart > std::chrono::milliseconds(400);
        readKeyboard(keys);
        ASSERT_EQ(keys[kRight], 0);
        presentFrame();
    }
    processMessages();
    readKeyboard(keys);
    EXPECT_EQ(keys[kRight], 0);
    EXPECT_TRUE(paused) << "the game was never held in a pause";
    EXPECT_EQ(platform::state().paused, false);
}

} // namespace

namespace {

// Xvfb shows presents at once, whatever vsync asks: the pacer keeps the game at
// 60 updates a second, each shown once, on its timer. A busy machine may make
// the frames late, never early; it may also slow the software renderer's
// presents enough that they pass for a display's own pacing, in which case an
// update shown a whole update late is skipped, as on any display.
TEST_F(GameWindow, SixtyFramesASecondOnADisplayThatDoesNotPace) {
    runFrames(60);
    FramePacer& pacer = *platform::sdlState().pacer;
    const int64_t updates = pacer.updates();
    const int64_t unshown = pacer.unshown();
    // The next update is due at once, the 180th 179/60 s later.
    pacer.restart();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 180; ++i) {
        processMessages();
        presentFrame();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(pacer.updates() - updates, 180);
    if (!pacer.pacedByDisplay()) EXPECT_EQ(pacer.unshown() - unshown, 0);
    EXPECT_GE(seconds, 179.0 / 60 - 0.001);
    std::printf("180 frames in %.3f s, %s, %lld not shown\n", seconds,
                pacer.pacedByDisplay() ? "taken as paced by the display" : "on the timer",
                static_cast<long long>(pacer.unshown() - unshown));
}

} // namespace

namespace {

// A replay watched with F held runs four times as fast: only every fourth
// frame is shown and waited for. Let go, every frame is.
TEST_F(GameWindow, AReplayWatchedWithFHeldShowsEveryFourthFrame) {
    ReplayFile replay;
    replay.dataChecksum = ReplayDeck::dataChecksum();
    replay.libraryRandom = platform::libraryRandomState();
    replay.startScene = 2;
    replay.startLives = 3;
    replay.startLife = 3;
    replay.addRefresh({});
    replay.addFrame(16);
    std::string error;
    ASSERT_TRUE(ReplayDeck::instance().play(replay, false, error)) << error;
    ASSERT_TRUE(ReplayDeck::instance().playing());
    FramePacer& pacer = *platform::sdlState().pacer;

    const std::string key = "timeout 5 xdotool key";
    desktop::shell(key + "down --window " + std::to_string(window) + " f");
    ASSERT_TRUE(awaitKeyHeld(SDL_SCANCODE_F, true));
    int64_t updates = pacer.updates();
    runFrames(40);
    EXPECT_EQ(pacer.updates() - updates, 10) << "frames waited for with F held";

    desktop::shell(key + "up --window " + std::to_string(window) + " f");
    ASSERT_TRUE(awaitKeyHeld(SDL_SCANCODE_F, false));
    updates = pacer.updates();
    runFrames(12);
    EXPECT_EQ(pacer.updates() - updates, 12) << "frames waited for with F let go";
}

} // namespace

namespace {

// The game window reads the player's keys.conf when it opens.
class BoundKeys : public GameWindow {
  protected:
    void SetUp() override {
        config = testfiles::makeScratchFolder("duskmarrow-config");
        ASSERT_NE(config, "");
        desktop::shell("mkdir -p '" + config + "/duskmarrow' && printf 'jump = Space\\n' > '" +
                       config + "/duskmarrow/keys.conf'");
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        GameWindow::SetUp();
    }
    void TearDown() override {
        GameWindow::TearDown();
        unsetenv("XDG_CONFIG_HOME");
        desktop::shell("rm -rf '" + config + "'");
    }
    std::string config;
};

TEST_F(BoundKeys, SpaceJumpsAndZNoLongerDoes) {
    constexpr int kZ = KEY_Z, kSpace = KEY_SPACE;
    unsigned char keys[256];
    desktop::press(window, "space");
    ASSERT_TRUE(awaitTap(SDL_SCANCODE_SPACE));
    processMessages();
    readKeyboard(keys);
    EXPECT_EQ(keys[kZ], 1);
    EXPECT_EQ(keys[kSpace], 0);
    desktop::press(window, "z");
    ASSERT_TRUE(awaitTap(SDL_SCANCODE_Z));
    processMessages();
    readKeyboard(keys);
    EXPECT_EQ(keys[kZ], 0);
}

} // namespace

namespace {

constexpr int kPadLeft = KEY_LEFT, kPadZ = KEY_Z;

void frame(unsigned char* keys) {
    SDL_Delay(20);
    processMessages();
    readKeyboard(keys);
}

// Plugged in mid-game, pressed, tapped, held with the keyboard too, and pulled
// out mid-press: the pad moves the same key state as the keyboard.
TEST_F(GameWindow, AVirtualPadPluggedInMidGameMovesTheKeys) {
    unsigned char keys[256];
    int index = -1;
    SDL_Joystick* pad = plugInPad(&index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    frame(keys);
    ASSERT_TRUE(SDL_IsGameController(index)) << "SDL did not take it for a game controller";

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    frame(keys);
    EXPECT_EQ(keys[kPadZ], 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    frame(keys);
    EXPECT_EQ(keys[kPadZ], 0);

    // A tap shorter than a frame.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickUpdate();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    frame(keys);
    EXPECT_EQ(keys[kPadZ], 1);
    frame(keys);
    EXPECT_EQ(keys[kPadZ], 0);

    // The stick past its dead zone, and not before it.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -5000);
    frame(keys);
    EXPECT_EQ(keys[kPadLeft], 0);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -30000);
    frame(keys);
    EXPECT_EQ(keys[kPadLeft], 1);

    // Left held on the keyboard and the pad: letting go of the pad keeps it.
    desktop::shell("timeout 5 xdotool keydown --window " + std::to_string(window) + " Left");
    ASSERT_TRUE(awaitKeyHeld(SDL_SCANCODE_LEFT, true));
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    frame(keys);
    EXPECT_EQ(keys[kPadLeft], 1);
    desktop::shell("timeout 5 xdotool keyup --window " + std::to_string(window) + " Left");
    ASSERT_TRUE(awaitKeyHeld(SDL_SCANCODE_LEFT, false));
    frame(keys);
    frame(keys);
    EXPECT_EQ(keys[kPadLeft], 0);

    // Pulled out with the button held: the key goes up.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    frame(keys);
    EXPECT_EQ(keys[kPadZ], 1);
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    frame(keys);
    frame(keys);
    EXPECT_EQ(keys[kPadZ], 0);
}

} // namespace
