// The menu as a player meets it: the game program in a real window under a
// window manager, its sound going through SDL's disk audio driver into a file,
// driven by keys and by clicks on the menu's lines; and a virtual pad moving
// through the menu of a window opened by the test itself.
#include <gtest/gtest.h>
// After GoogleTest: the X11 headers define names such as None and Window.
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Desktop.h"
#include "platform/AudioMixer.h"
#include "platform/Platform.h"
#include "platform/sdl/MenuHost.h"
#include "platform/sdl/SdlState.h"
#include "support/Files.h"

namespace {

constexpr int kRate = 44100;
constexpr char kTune[] = "data/BGM(action_stage-rock).ogg"; // 1a's tune

using desktop::amberPixels;
using testfiles::builtProgram;
using testfiles::readFile;

std::string here() {
    char path[4096];
    return getcwd(path, sizeof path) != nullptr ? path : ".";
}

// The first minute of 1a's tune as the game's mixer plays it at full volume,
// written as raw float stereo: what the recordings are measured against.
const std::string& tuneReference() {
    static std::string path;
    if (!path.empty()) return path;
    // Kept for the whole test program (in its own folder, removed at its end).
    path = testfiles::makeScratchFolder("duskmarrow-tune") + "/tune.raw";
    const int tune = loadSound((here() + "/" + kTune).c_str(), 3, -1);
    playSound(tune, PLAY_LOOP, 1);
    std::vector<float> block(4096 * 2);
    FILE* out = std::fopen(path.c_str(), "wb");
    for (int done = 0; out != nullptr && done < 60 * kRate; done += 4096) {
        audiomix::waitUntilBuffered(tune);
        audiomix::render(block.data(), 4096);
        std::fwrite(block.data(), sizeof(float), block.size(), out);
    }
    if (out != nullptr) std::fclose(out);
    stopSound(tune);
    return path;
}

// The level of the tune in a stretch of a recording, and how loud the rest is.
struct Level {
    bool silent = true;
    double db = 0;     // the tune's gain against full volume
    double restDb = 0; // what is not the tune, against the whole stretch
};

Level levelOf(const std::string& recording, double start, double length) {
    char stretch[64];
    std::snprintf(stretch, sizeof stretch, "%.3f:%.3f", start, length);
    const std::string said = desktop::shell("/usr/bin/python3 tests/desktop/mix_level.py '" +
                                            tuneReference() + "' '" + recording + "' " + stretch);
    Level level;
    if (said.rfind("silent", 0) == 0 || said.empty()) return level;
    level.silent = false;
    std::sscanf(said.c_str(), "%lf %lf", &level.db, &level.restDb);
    return level;
}

// Seconds of sound recorded so far.
double recorded(const std::string& recording) {
    struct stat info {};
    if (stat(recording.c_str(), &info) != 0) return 0;
    return static_cast<double>(info.st_size) / (8.0 * kRate);
}

// Waits (at most a minute) until the recording holds this many seconds.
bool recordedUntil(const std::string& recording, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (recorded(recording) < seconds) {
        if (std::chrono::steady_clock::now() > end) return false;
        usleep(50 * 1000);
    }
    return true;
}

// "" when the grab shows the 640 x 480 picture enlarged by a whole number,
// centred, with black around it; otherwise what is wrong. A picture that moves
// may be grabbed across two frames: `leeway` game pixels in a hundred may
// then differ within their block.
std::string unlikeSharp(const desktop::Picture& shot, int factor, int leeway = 0) {
    if (shot.width < 640 * factor || shot.height < 480 * factor)
        return "the picture read back is " + std::to_string(shot.width) + " x " +
               std::to_string(shot.height);
    const desktop::Area area{(shot.width - 640 * factor) / 2, (shot.height - 480 * factor) / 2,
                             640 * factor, 480 * factor};
    const std::string outside = desktop::blackAround(shot, area, 5);
    if (!outside.empty()) return outside;
    // Every game pixel a square block of one colour, sampled over the picture.
    int blocks = 0, mixed = 0, lit = 0;
    for (int gy = 1; gy < 479; gy += 3) {
        for (int gx = 1; gx < 639; gx += 3) {
            const int x = area.x + gx * factor, y = area.y + gy * factor;
            const uint32_t first = shot.at(x, y);
            bool same = true;
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx)
                    same = same && shot.at(x + dx, y + dy) == first;
            ++blocks;
            mixed += same ? 0 : 1;
            lit += first != 0 ? 1 : 0;
        }
    }
    if (lit * 2 < blocks) return "the picture is mostly black";
    if (mixed * 100 > blocks * leeway)
        return std::to_string(mixed) + " of " + std::to_string(blocks) +
               " game pixels are not square blocks of one colour";
    return "";
}

class PlayerMenu : public ::testing::Test {
  protected:
    void SetUp() override {
        desktop::useWindowManager();
        dir = testfiles::makeScratchFolder("duskmarrow menu");
        ASSERT_NE(dir, "");
    }
    void TearDown() override {
        if (pid > 0) desktop::finish(pid, 0);
        desktop::shell("rm -rf '" + dir + "'");
    }

    // Starts the game as a player does, its mix recorded into the named file.
    // Its exit status is the game's own: the leak checker, which takes what
    // the unloaded OpenGL driver still held for leaks, is off.
    void start(const std::string& recording) {
        mix = dir + "/" + recording;
        pid =
            desktop::spawn("cd '" + dir + "' && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" +
                           mix + "' XDG_CONFIG_HOME='" + dir +
                           "/config' ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 '" +
                           builtProgram("duskmarrow") + "' 2>>'" + dir + "/err.txt'");
        ASSERT_GT(pid, 0);
        window = desktop::windowOfProcess(pid);
        ASSERT_NE(window, 0u) << readFile(dir + "/err.txt");
        desktop::focus(window);
    }

    // Grabs until the picture satisfies `done`, for twenty seconds at most.
    template <typename Done> desktop::Picture grabUntil(const std::string& name, Done done) {
        desktop::Picture shot;
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             std::chrono::steady_clock::now() < end;) {
            shot = desktop::grab(window, name);
            // A window opened fullscreen may be found before SDL has made it
            // the one it shows: look it up again, and meanwhile read the
            // screen itself, which is what the player sees of a fullscreen game.
            if (shot.width == 0) {
                window = desktop::windowOfProcess(pid);
                shot = desktop::grab(screen(), name);
            }
            if (shot.width > 0 && done(shot)) break;
            // Just after the switch to fullscreen, the window's own picture
            // may still be read at its old size and place; the window manager
            // already shows it over the whole screen, so the screen is what
            // the player sees.
            if (shot.width != 0 && fullscreen(window)) {
                const desktop::Picture seen = desktop::grab(screen(), name);
                if (seen.width > 0 && done(seen)) {
                    shot = seen;
                    break;
                }
            }
            usleep(200 * 1000);
        }
        return shot;
    }

    // The screen's own window, the root.
    static unsigned long screen() {
        const std::string said = desktop::shell("xwininfo -root 2>/dev/null");
        const size_t at = said.find("Window id: ");
        return at == std::string::npos ? 0 : std::strtoul(said.c_str() + at + 11, nullptr, 16);
    }

    // Whether the window manager shows the window over the whole screen.
    static bool fullscreen(unsigned long window) {
        return desktop::shell("xprop -id " + std::to_string(window) + " _NET_WM_STATE 2>/dev/null")
                   .find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
    }

    // The title once it has faded in: two grabs alike, at the given width.
    desktop::Picture title(const std::string& name, int width) {
        desktop::Picture last;
        return grabUntil(name, [&](const desktop::Picture& shot) {
            if (shot.width != width) return false;
            const bool same =
                shot.pixels == last.pixels && shot.at(shot.width / 2, shot.height / 4) != 0;
            last = shot;
            return same;
        });
    }

    // Keys typed as a player types them, to the focused window, a moment
    // apart: the same key let go and pressed again within two milliseconds
    // would be taken for a held key repeating. The menu takes each key as it
    // comes, and the game sees a key tapped between two frames.
    void keys(const std::string& names) {
        desktop::focus(window);
        desktop::shell("timeout 30 xdotool key --delay 30 " + names + " 2>/dev/null");
    }

    // Waits until the recording holds `seconds` more, then measures the last
    // `length` of them.
    Level levelAfter(double seconds, double length) {
        const double end = recorded(mix) + seconds;
        EXPECT_TRUE(recordedUntil(mix, end)) << "the recording stopped";
        return levelOf(mix, end - length, length);
    }

    // Waits until 1a's tune is heard at the level given. These tests run the
    // game twice and measure its sound often: the time a test of this folder
    // may take before it is taken for stuck counts from the last step that
    // came through.
    Level tuneAt(double db) {
        Level level;
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             std::chrono::steady_clock::now() < end;) {
            level = levelAfter(1.0, 1.0);
            if (!level.silent && std::abs(level.db - db) < 1 && level.restDb < -30) {
                alarm(desktop::stuckSeconds);
                break;
            }
        }
        return level;
    }

    std::string dir;
    std::string mix;
    pid_t pid = 0;
    unsigned long window = 0;
};

// Music to 3 and effects to 0, fullscreen with the sharp picture and jump on
// Space, chosen in the menu over 1a: heard, seen and played at once, and all
// of it back after the game is quit and started again.
TEST_F(PlayerMenu, SettingsChosenInTheMenuTakeEffectAndAreKept) {
    start("first.raw");
    // The title, then 1a with its tune at full volume.
    title("menu-title", 640);
    keys("z");
    Level level = tuneAt(0);
    EXPECT_NEAR(level.db, 0, 1) << "1a's tune at full volume";

    keys("Escape");
    desktop::Picture shot =
        grabUntil("menu-over-1a", [](const desktop::Picture& s) { return amberPixels(s) > 100; });
    ASSERT_GT(amberPixels(shot), 100) << "no menu";
    // Options: music down 7 steps to 3, effects down to 0, fullscreen, sharp.
    keys("Down Return Left Left Left Left Left Left Left Down");
    keys("Left Left Left Left Left Left Left Left Left Left Down Right Down Right");
    shot = grabUntil("menu-options", [](const desktop::Picture& s) {
        return s.width == 1600 && amberPixels(s) > 100 && s.at(100, 600) == 0;
    });
    EXPECT_EQ(shot.width, 1600) << "not fullscreen";
    // Controls (past the game speed and the timer): jump on Space.
    keys("Down Down Down Return Down Down Return space");
    grabUntil("menu-controls", [](const desktop::Picture& s) { return amberPixels(s) > 100; });
    keys("Escape Escape Escape");

    shot = grabUntil("menu-sharp-fullscreen", [](const desktop::Picture& s) {
        return s.width == 1600 && amberPixels(s) < 20;
    });
    EXPECT_EQ(shot.width, 1600);
    EXPECT_EQ(shot.height, 1200);
    EXPECT_EQ(unlikeSharp(shot, 2, 3), "");

    // The tune goes on 21 dB down (7 steps of 3 dB), with nothing else heard.
    level = tuneAt(-21);
    EXPECT_FALSE(level.silent);
    EXPECT_NEAR(level.db, -21, 1);
    EXPECT_LT(level.restDb, -30);
    // Jumping and shooting make no sound with the effects at 0.
    keys("space x");
    level = levelAfter(1.5, 1.5);
    EXPECT_NEAR(level.db, -21, 1);
    EXPECT_LT(level.restDb, -30) << "an effect was heard";

    // Quit from the menu (the last line, one up from the first).
    keys("Escape Up Return");
    EXPECT_EQ(desktop::finish(pid, 20), 0);
    pid = 0;
    const std::string file = readFile(dir + "/config/duskmarrow/settings.conf");
    for (const char* line : {"music = 3\n", "effects = 0\n", "display = fullscreen\n",
                             "picture = sharp\n", "key jump = Space\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line << " in\n" << file;

    // Started again: fullscreen, sharp, and Z no longer starts the game.
    alarm(desktop::stuckSeconds);
    start("second.raw");
    // The title once steady in its sharp fullscreen layout: a grab taken
    // while the screen still shows what was there before the switch is not
    // the title, and would differ from every later grab.
    {
        desktop::Picture last;
        shot = grabUntil("menu-again-title", [&](const desktop::Picture& s) {
            const bool same = s.width == 1600 && s.pixels == last.pixels &&
                              s.at(s.width / 2, s.height / 4) != 0 && unlikeSharp(s, 2).empty();
            last = s;
            return same;
        });
    }
    EXPECT_EQ(shot.width, 1600) << "not fullscreen";
    EXPECT_EQ(unlikeSharp(shot, 2), "");
    keys("z");
    ASSERT_TRUE(recordedUntil(mix, recorded(mix) + 2));
    const desktop::Picture still =
        grabUntil("menu-again-z", [](const desktop::Picture& s) { return s.width > 0; });
    EXPECT_TRUE(still.width == 1600 && still.pixels == shot.pixels) << "Z started the game";
    // Space does, and 1a's tune is 21 dB down.
    keys("space");
    level = tuneAt(-21);
    EXPECT_NEAR(level.db, -21, 1);

    // Effects back to full: Z is silent, Space jumps with its sound.
    keys("Escape Down Return Down Right Right Right Right Right Right Right Right Right Right");
    keys("Escape Escape");
    grabUntil("menu-again-closed", [](const desktop::Picture& s) { return amberPixels(s) < 20; });
    tuneAt(-21);
    keys("z");
    level = levelAfter(1.5, 1.5);
    EXPECT_LT(level.restDb, -30) << "Z made a sound";
    keys("space");
    level = levelAfter(1.0, 1.0);
    EXPECT_GT(level.restDb, -20) << "Space did not jump";

    keys("Escape Up Return");
    EXPECT_EQ(desktop::finish(pid, 20), 0);
    pid = 0;
    const std::string said = readFile(dir + "/err.txt");
    EXPECT_EQ(said.find("settings"), std::string::npos) << said;
}

// "Back to the title" asks once, then a fresh game starts at the title in the
// same window.
TEST_F(PlayerMenu, BackToTheTitleStartsAFreshGameInTheSameWindow) {
    start("title.raw");
    const desktop::Picture first = title("menu-back-title", 640);
    keys("z");
    tuneAt(0);
    keys("Escape Down Down Return Down Return");
    const desktop::Picture again = grabUntil("menu-back-again", [&](const desktop::Picture& s) {
        return amberPixels(s) < 20 && s.pixels == first.pixels;
    });
    EXPECT_TRUE(again.pixels == first.pixels) << "the title did not come back";
    EXPECT_EQ(desktop::windowOfProcess(pid), window) << "a new window";
    EXPECT_EQ(desktop::finish(pid, 0), -1) << "the game ended";
    pid = 0;
}

// Clicks on the menu's lines, in a window larger than the picture and not of
// its shape: Options opens its page, the music's bar steps down from its left
// half, the effects' name chooses it (raising it a step, from full round to
// silent), Back returns and Quit ends the game, which keeps what was set.
TEST_F(PlayerMenu, AClickOnALineChoosesIt) {
    desktop::shell("mkdir -p '" + dir +
                   "/config/duskmarrow' && printf 'window = 1000 x 600\\n' > '" + dir +
                   "/config/duskmarrow/settings.conf'");
    start("click.raw");
    const desktop::Picture first = title("click-title", 1000);
    ASSERT_EQ(first.height, 600);
    // The picture's area: 800 x 600, 100 pixels in from the left; a game
    // pixel is 1.25 of the window's.
    const desktop::Area area = desktop::pictureArea(first.width, first.height);
    // The menu's panel, in game pixels: 440 wide and centred, with 64 above
    // its lines (the page's title), 30 a line and 44 below them (the hint).
    // The middle of a line's words is 11 below the line's top.
    const auto lineMiddle = [](int line, int lines) {
        return (480 - (64 + lines * 30 + 44)) / 2 + 64 + line * 30 + 11;
    };
    const auto windowX = [&](int gameX) { return area.x + gameX * area.w / 640; };
    const auto windowY = [&](int gameY) { return area.y + gameY * area.h / 480; };
    const auto click = [&](int gameX, int gameY, int times) {
        desktop::shell("timeout 10 xdotool mousemove --window " + std::to_string(window) + " " +
                       std::to_string(windowX(gameX)) + " " + std::to_string(windowY(gameY)) +
                       " click --repeat " + std::to_string(times) + " --delay 150 1");
    };
    // The amber of the chosen line, in the band of a line of the page.
    const auto amberOnLine = [&](const desktop::Picture& shot, int line, int lines) {
        int count = 0;
        for (int y = windowY(lineMiddle(line, lines) - 11);
             y < windowY(lineMiddle(line, lines) + 12); ++y)
            for (int x = windowX(100); x < windowX(540); ++x)
                count += shot.at(x, y) == 0xFFB038 ? 1 : 0;
        return count;
    };
    constexpr int kLabel = 160, kLeftOfBar = 340; // the bars run from 300 to 540

    keys("z");
    grabUntil("click-1a", [&](const desktop::Picture& s) { return s.pixels != first.pixels; });
    keys("Escape");
    // Over the game: Continue, Options, Back to the title, Quit.
    const desktop::Picture paused = grabUntil(
        "click-paused", [&](const desktop::Picture& s) { return amberOnLine(s, 0, 4) > 50; });
    ASSERT_GT(amberOnLine(paused, 0, 4), 50) << "no menu";

    click(kLabel, lineMiddle(1, 4), 1);
    // Options: Music, Effects, Display, Picture, Game speed, Timer, Controls,
    // Ghost, Back; the first chosen.
    const desktop::Picture options = grabUntil(
        "click-options", [&](const desktop::Picture& s) { return amberOnLine(s, 0, 9) > 50; });
    ASSERT_GT(amberOnLine(options, 0, 9), 50) << "the Options page did not open";
    click(kLeftOfBar, lineMiddle(0, 9), 2);
    click(kLabel, lineMiddle(1, 9), 1);
    click(kLabel, lineMiddle(8, 9), 1);
    // Back on the first page, Options chosen.
    grabUntil("click-back", [&](const desktop::Picture& s) { return amberOnLine(s, 1, 4) > 50; });
    click(kLabel, lineMiddle(3, 4), 1);
    EXPECT_EQ(desktop::finish(pid, 20), 0) << "Quit did not end the game";
    pid = 0;
    const std::string file = readFile(dir + "/config/duskmarrow/settings.conf");
    for (const char* line : {"music = 8\n", "effects = 0\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line << " in\n" << file;
}

// ---- A virtual pad in a window of the test's own ----

// Counts the pad buttons SDL has taken in, pressed and let go, so that each
// press and release is seen before the next.
std::atomic<int> buttonsSeen{0};

int watchButtons(void*, SDL_Event* event) {
    if (event->type == SDL_CONTROLLERBUTTONDOWN || event->type == SDL_CONTROLLERBUTTONUP)
        ++buttonsSeen;
    return 0;
}

class PadMenu : public ::testing::Test {
  protected:
    void SetUp() override {
        config = testfiles::makeScratchFolder("duskmarrow padmenu");
        ASSERT_NE(config, "");
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setWindowMode(1);
        ASSERT_EQ(platformInit(), 0);
        SDL_AddEventWatch(watchButtons, nullptr);
    }
    void TearDown() override {
        SDL_DelEventWatch(watchButtons, nullptr);
        platformEnd();
        unsetenv("XDG_CONFIG_HOME");
        desktop::shell("rm -rf '" + config + "'");
    }
    std::string config;
};

TEST_F(PadMenu, APadOpensTheMenuAndRebindsJump) {
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    SDL_GameControllerAddMapping(
        (std::string(guid) +
         ",Test pad,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,rightstick:b8,"
         "leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,"
         "leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,")
            .c_str());
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);
    unsigned char keys[256];
    for (int i = 0; i < 10; ++i) {
        processMessages();
        presentFrame();
    }

    // Back opens the menu; Options, Controls (past the game speed and the
    // timer), Jump, then Y; B three times
    // back out and close it. Each press is let go once SDL has it.
    const std::vector<int> presses = {
        SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_A,
        SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_Y,
        SDL_CONTROLLER_BUTTON_B,         SDL_CONTROLLER_BUTTON_B,
        SDL_CONTROLLER_BUTTON_B};
    std::atomic<bool> pressed{false};
    std::atomic<bool> stuck{false};
    buttonsSeen = 0;
    std::thread player([&] {
        // Sets the button and waits until SDL has the change.
        const auto set = [&](int button, int down) {
            const int before = buttonsSeen;
            SDL_JoystickSetVirtualButton(pad, button, down);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (buttonsSeen == before && !stuck) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                stuck = std::chrono::steady_clock::now() > end;
            }
        };
        for (size_t i = 0; i < presses.size() && !stuck; ++i) {
            set(presses[i], 1);
            set(presses[i], 0);
        }
        // A press SDL never took leaves the menu open: the window is closed
        // so that the frames end.
        if (stuck) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        pressed = true;
    });
    // The game's frames go on meanwhile; while the menu is open they are held
    // inside processMessages.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pressed && std::chrono::steady_clock::now() < end) {
        processMessages();
        presentFrame();
    }
    player.join();
    for (int i = 0; i < 5; ++i) {
        processMessages();
        presentFrame();
    }
    ASSERT_FALSE(stuck) << "SDL did not take in a press";
    EXPECT_FALSE(platform::menuHost().isOpen());
    EXPECT_EQ(platform::menuHost().settings().buttons[Settings::Jump], SDL_CONTROLLER_BUTTON_Y);
    EXPECT_NE(readFile(config + "/duskmarrow/settings.conf").find("pad jump = y\n"),
              std::string::npos);

    // Y jumps now, and A no longer does.
    constexpr int kZ = KEY_Z;
    // Each button change is waited for until SDL's own state of the pad has
    // it, then the game's keys are read once.
    const auto pressOnly = [&](int button) {
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_Y,
                                     button == SDL_CONTROLLER_BUTTON_Y);
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A,
                                     button == SDL_CONTROLLER_BUTTON_A);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            processMessages();
        } while (SDL_JoystickGetButton(pad, button) != 1 && std::chrono::steady_clock::now() < end);
        readKeyboard(keys);
    };
    pressOnly(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(keys[kZ], 1);
    pressOnly(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(keys[kZ], 0);
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
}

} // namespace
