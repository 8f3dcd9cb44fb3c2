// The game program itself in a real window under a window manager, started as
// a player starts it:
// from another folder, with a stray or empty data folder, or with no data at
// all; and what it says on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Desktop.h"
#include "support/Files.h"

namespace {

using testfiles::builtProgram;
using testfiles::readFile;

// A scratch folder per test.
class Game : public ::testing::Test {
  protected:
    void SetUp() override {
        desktop::useWindowManager();
        dir = testfiles::makeScratchFolder("duskmarrow desktop");
        ASSERT_NE(dir, "");
    }
    void TearDown() override {
        if (pid > 0) desktop::finish(pid, 0);
        testfiles::removeFolder(dir);
    }

    // Starts the program from the folder, its standard error kept in err.txt.
    // The sound driver is left to SDL, as for a player.
    void start(const std::string& program, const std::string& from) {
        pid = desktop::spawn("cd '" + from + "' && exec env -u SDL_AUDIODRIVER '" + program +
                             "' 2>'" + dir + "/err.txt'");
        ASSERT_GT(pid, 0);
    }
    std::string err() const { return readFile(dir + "/err.txt"); }

    std::string dir;
    pid_t pid = 0;
};

// Lines of a text that start with the prefix.
int linesStartingWith(const std::string& text, const std::string& prefix) {
    int count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

// A share of the picture's pixels that are not black.
double litShare(const desktop::Picture& shot) {
    if (shot.pixels.empty()) return 0;
    size_t lit = 0;
    for (const uint32_t p : shot.pixels)
        lit += p != 0 ? 1 : 0;
    return static_cast<double>(lit) / static_cast<double>(shot.pixels.size());
}

// A folder called "data" that holds nothing of the game's (or something else
// altogether) no longer hides the real data: the title shows, nothing is
// reported missing, and the sound library's own complaints stay quiet.
TEST_F(Game, AStrayDataFolderDoesNotHideTheGamesData) {
    for (const char* stray : {"empty", "unrelated"}) {
        SCOPED_TRACE(stray);
        desktop::shell("rm -rf '" + dir + "/data' && mkdir '" + dir + "/data'");
        if (std::string(stray) == "unrelated") {
            std::ofstream(dir + "/data/notes.txt") << "not the game's\n";
            std::ofstream(dir + "/data/map1a.txt") << "";
        }
        start(builtProgram("duskmarrow"), dir);
        const unsigned long window = desktop::windowOfProcess(pid);
        ASSERT_NE(window, 0u) << err();
        // The title fades in; on a busy machine the first frames come late.
        double lit = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (lit <= 0.5 && std::chrono::steady_clock::now() < end) {
            usleep(250 * 1000);
            lit = litShare(desktop::grab(window, std::string("title-") + stray));
        }
        EXPECT_GT(lit, 0.5) << "the title picture is not shown";
        EXPECT_EQ(desktop::finish(pid, 0), -1) << "the game ended by itself";
        pid = 0;
        const std::string said = err();
        EXPECT_EQ(said.find("cannot read data file"), std::string::npos) << said;
        EXPECT_EQ(linesStartingWith(said, "ALSA lib"), 0) << said;
        EXPECT_LE(linesStartingWith(said, "duskmarrow:"), 1) << said;
    }
}

// The game the play command builds (tools/play.sh: the system's compiler, one
// file at a time, in build/), started as that command starts it, from the
// repository's root: its title comes and it keeps running. The play command's
// build is this area's fixture (tests/CMakeLists.txt), made before any window
// test runs.
TEST_F(Game, ThePlayCommandsGameReachesTheTitle) {
    const std::string program = testfiles::repositoryRoot() + "/build/duskmarrow";
    struct stat info {};
    ASSERT_EQ(stat(program.c_str(), &info), 0) << program << " was not built";
    start(program, testfiles::repositoryRoot());
    const unsigned long window = desktop::windowOfProcess(pid);
    ASSERT_NE(window, 0u) << err();
    double lit = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (lit <= 0.5 && std::chrono::steady_clock::now() < end) {
        usleep(250 * 1000);
        lit = litShare(desktop::grab(window, "play-command-title"));
    }
    EXPECT_GT(lit, 0.5) << "the title picture is not shown";
    EXPECT_EQ(desktop::finish(pid, 0), -1) << "the game ended by itself";
    pid = 0;
    EXPECT_EQ(err().find("cannot read data file"), std::string::npos) << err();
}

// The mean brightness (0-255) of a part of the picture.
double brightness(const desktop::Picture& shot, int x0, int y0, int x1, int y1) {
    double sum = 0;
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = shot.at(x, y);
            sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
            ++count;
        }
    }
    return count > 0 ? sum / (3.0 * count) : 0;
}

// Escape pauses the title with the menu over the held, dimmed picture, its
// chosen line in amber; Escape again closes it and brings the title back.
TEST_F(Game, EscapeOpensTheMenuOverADimmedPicture) {
    start(builtProgram("duskmarrow"), dir);
    const unsigned long window = desktop::windowOfProcess(pid);
    ASSERT_NE(window, 0u) << err();
    // The title has faded in once its picture stops changing.
    desktop::Picture title;
    double lit = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
        usleep(300 * 1000);
        title = desktop::grab(window, "pause-before");
        const double now =
            title.width > 0 ? brightness(title, 0, 0, title.width, title.height) : -1;
        if (now > 10 && std::abs(now - lit) < 0.5) break;
        lit = now;
    }
    ASSERT_GT(title.width, 0);
    const int w = title.width, h = title.height;

    // On a busy machine the game may take a while to see the key and show the
    // held frame: grab until it does, for ten seconds at most.
    const auto grabUntil = [&](const std::string& name, const auto& done) {
        desktop::Picture shot;
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             std::chrono::steady_clock::now() < until;) {
            usleep(300 * 1000);
            shot = desktop::grab(window, name);
            if (shot.width == w && shot.height == h && done(shot)) break;
        }
        return shot;
    };
    const auto amberInTheMiddle = [&](const desktop::Picture& shot) {
        int amber = 0;
        for (int y = h / 4; y < h * 3 / 4; ++y) {
            for (int x = w / 4; x < w * 3 / 4; ++x)
                amber += shot.at(x, y) == 0xFFB038 ? 1 : 0;
        }
        return amber;
    };
    const double titleTop = brightness(title, 0, 0, w, h / 4);

    desktop::press(window, "Escape");
    const desktop::Picture paused = grabUntil("paused", [&](const desktop::Picture& shot) {
        return brightness(shot, 0, 0, w, h / 4) < titleTop * 0.6 && amberInTheMiddle(shot) > 100;
    });
    ASSERT_EQ(paused.width, w);
    // Dimmed above the menu (which starts below the top quarter), its chosen
    // line in amber in the middle.
    EXPECT_LT(brightness(paused, 0, 0, w, h / 4), titleTop * 0.6);
    EXPECT_GT(amberInTheMiddle(paused), 100) << "no menu in the middle";

    desktop::press(window, "Escape");
    const desktop::Picture again = grabUntil("pause-after", [&](const desktop::Picture& shot) {
        return std::abs(brightness(shot, 0, 0, w, h / 4) - titleTop) < 3;
    });
    EXPECT_NEAR(brightness(again, 0, 0, w, h / 4), titleTop, 3);
}

// How far a window's picture is from the game's 640 x 480 picture shown in the
// largest 4:3 area of the window, centred, with black around it: "" when it
// is that picture. `reference` is the picture grabbed at 640 x 480.
std::string unlikeScaled(const desktop::Picture& shot, const desktop::Picture& reference) {
    if (shot.width <= 0) return "no picture could be read back";
    const desktop::Area area = desktop::pictureArea(shot.width, shot.height);
    const int x0 = area.x, y0 = area.y, w = area.w, h = area.h;
    const std::string outside = desktop::blackAround(shot, area, 3);
    if (!outside.empty()) return outside;
    // Inside, the middle of every second game pixel shows that pixel. Where
    // the enlargement is not whole the light smoothing may blend a pixel with
    // its neighbour, so a few may differ.
    int samples = 0, unlike = 0;
    for (int gy = 0; gy < 480; gy += 2) {
        for (int gx = 0; gx < 640; gx += 2) {
            const int x = x0 + static_cast<int>((gx + 0.5) * w / 640);
            const int y = y0 + static_cast<int>((gy + 0.5) * h / 480);
            const uint32_t a = shot.at(x, y), b = reference.at(gx, gy);
            int worst = 0;
            for (int shift = 0; shift <= 16; shift += 8)
                worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                                 static_cast<int>((b >> shift) & 0xFF)));
            ++samples;
            unlike += worst > 40 ? 1 : 0;
        }
    }
    if (unlike * 100 > samples * 3)
        return std::to_string(unlike) + " of " + std::to_string(samples) +
               " pixels unlike the game's picture";
    return "";
}

// Under a window manager, as a player meets it: the title picture fills the
// largest 4:3 area of the window after every resize, in fullscreen (F11) and
// back in a window (Alt+Enter).
TEST_F(Game, ThePictureFillsTheWindowAfterResizesAndFullscreen) {
    start(builtProgram("duskmarrow"), dir);
    const unsigned long window = desktop::windowOfProcess(pid);
    ASSERT_NE(window, 0u) << err();
    desktop::focus(window);
    // The title, once it has faded in and stopped changing.
    desktop::Picture reference;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
         std::chrono::steady_clock::now() < end;) {
        usleep(300 * 1000);
        const desktop::Picture now = desktop::grab(window, "scaled-640x480");
        if (now.width == 640 && now.height == 480 && now.pixels == reference.pixels &&
            brightness(now, 0, 0, 640, 480) > 10)
            break;
        reference = now;
    }
    ASSERT_EQ(reference.width, 640);
    ASSERT_EQ(reference.height, 480);

    // Grabs until the window is the size and shows the picture, for ten seconds
    // at most (a window manager and a busy machine take their time).
    const auto expectScaled = [&](const std::string& name, int width, int height) {
        std::string wrong = "not grabbed";
        desktop::Picture shot;
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             !wrong.empty() && std::chrono::steady_clock::now() < end;) {
            usleep(200 * 1000);
            shot = desktop::grab(window, name);
            wrong = shot.width == width && shot.height == height
                        ? unlikeScaled(shot, reference)
                        : "the window is " + std::to_string(shot.width) + " x " +
                              std::to_string(shot.height);
        }
        EXPECT_EQ(wrong, "") << name;
    };
    const int sizes[][2] = {{1280, 960}, {1000, 600}, {800, 800}};
    for (const auto& size : sizes) {
        desktop::shell("timeout 5 xdotool windowmove " + std::to_string(window) + " 0 0");
        desktop::shell("timeout 5 xdotool windowsize " + std::to_string(window) + " " +
                       std::to_string(size[0]) + " " + std::to_string(size[1]));
        expectScaled("scaled-" + std::to_string(size[0]) + "x" + std::to_string(size[1]), size[0],
                     size[1]);
    }
    // The screen is 1600 x 1200.
    desktop::focus(window);
    desktop::press(window, "F11");
    expectScaled("scaled-fullscreen", 1600, 1200);
    desktop::focus(window);
    desktop::press(window, "alt+Return");
    expectScaled("scaled-windowed-again", 800, 800);
    EXPECT_EQ(desktop::finish(pid, 0), -1) << "the game ended by itself";
    pid = 0;
}

// The windows shown with this title, besides `except` (xwininfo, as SDL's
// message box has no class for xdotool to find). A window is named before it
// is shown, and cannot be grabbed until then.
std::vector<unsigned long> windowsNamed(const std::string& title, unsigned long except) {
    std::vector<unsigned long> found;
    std::istringstream tree(desktop::shell("xwininfo -root -tree 2>/dev/null"));
    for (std::string line; std::getline(tree, line);) {
        if (line.find(" \"" + title + "\": ") == std::string::npos) continue;
        const unsigned long window = std::strtoul(line.c_str(), nullptr, 16);
        if (window == except) continue;
        const std::string state =
            desktop::shell("xwininfo -id " + std::to_string(window) + " 2>/dev/null");
        if (state.find("Map State: IsViewable") != std::string::npos) found.push_back(window);
    }
    return found;
}

// With no font on the machine (fontconfig given a configuration without any)
// the game says so once, on standard error and in a message box over its
// window, and once the box is closed plays on to its title.
TEST_F(Game, NoFontIsToldOnceAndTheGamePlaysOn) {
    testfiles::writeFile(dir + "/fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" +
                                                  dir + "/cache</cachedir></fontconfig>\n");
    pid =
        desktop::spawn("cd '" + dir + "' && exec env -u SDL_AUDIODRIVER FONTCONFIG_FILE='" + dir +
                       "/fonts.conf' '" + builtProgram("duskmarrow") + "' 2>'" + dir + "/err.txt'");
    ASSERT_GT(pid, 0);
    const unsigned long window = desktop::windowOfProcess(pid);
    ASSERT_NE(window, 0u) << err();
    unsigned long box = 0;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
         box == 0 && std::chrono::steady_clock::now() < end;) {
        const std::vector<unsigned long> boxes = windowsNamed("Duskmarrow", window);
        if (!boxes.empty())
            box = boxes[0];
        else
            usleep(50 * 1000);
    }
    ASSERT_NE(box, 0u) << "no message box came: " << err();
    const desktop::Picture shot = desktop::grab(box, "no-font-box");
    EXPECT_GT(shot.width, 0);
    EXPECT_LT(shot.height, 300) << "a box, not the game's window";
    desktop::focus(box);
    desktop::press(box, "Return");

    // The title, without its words.
    double lit = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (lit <= 0.5 && std::chrono::steady_clock::now() < end) {
        usleep(250 * 1000);
        lit = litShare(desktop::grab(window, "no-font-title"));
    }
    EXPECT_GT(lit, 0.5) << "the title picture is not shown";
    EXPECT_TRUE(windowsNamed("Duskmarrow", window).empty()) << "the box is still there";
    EXPECT_EQ(desktop::finish(pid, 0), -1) << "the game ended by itself";
    pid = 0;
    const std::string said = err();
    EXPECT_EQ(linesStartingWith(said, "duskmarrow: No font was found"), 1) << said;
    EXPECT_NE(said.find("fontconfig"), std::string::npos) << said;
    EXPECT_EQ(said.find("cannot read data file"), std::string::npos) << said;
}

// With no data anywhere the game says so in a message box and on standard
// error, naming every folder it looked in, and ends with status 1 once the box
// is closed.
TEST_F(Game, NoDataAnywhereIsToldAndEndsTheGame) {
    ASSERT_EQ(mkdir((dir + "/bin").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/work").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/work/data").c_str(), 0755), 0);
    desktop::shell("cp '" + builtProgram("duskmarrow") + "' '" + dir + "/bin/'");
    start(dir + "/bin/duskmarrow", dir + "/work");
    const unsigned long box = desktop::windowNamed("Duskmarrow");
    ASSERT_NE(box, 0u) << "no message box came: " << err();
    const desktop::Picture shot = desktop::grab(box, "no-data-box");
    EXPECT_LT(shot.width, 1600) << "a box, not the game's window";
    desktop::focus(box);
    desktop::press(box, "Return");
    EXPECT_EQ(desktop::finish(pid, 10), 1);
    pid = 0;
    const std::string said = err();
    for (const std::string& folder :
         {dir + "/work/data/", dir + "/bin/data/", dir + "/bin/../share/duskmarrow/data/",
          std::string("/usr/share/duskmarrow/data/")}) {
        EXPECT_NE(said.find("  " + folder + "\n"), std::string::npos) << folder << "\n" << said;
    }
    EXPECT_EQ(said.find("cannot read data file"), std::string::npos) << said;
}

} // namespace
