// The settings file: lines good and damaged, what is written comes back the
// same, the keys of an old keys.conf carried over once, and folders where the
// file cannot be read or written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Settings.h"
#include "platform/sdl/MenuHost.h"
#include "support/Files.h"

namespace {

// Tests Settings from text up to the file on disk. The first tests work in memory: parse against a
// table of texts, format and parse as a round trip, the volume curve, and the rules for binding
// controls. The later ones use the SettingsFolder fixture, which points XDG_CONFIG_HOME at a
// scratch folder so that save, load and MenuHost work on files made there. Two settings are
// compared through format(), so a field that is not written out is not compared. Messages are
// checked by catching standard error and counting its lines.
struct SettingsCase {
    const char* what;
    std::string text;
    // What differs from the defaults.
    void (*expect)(Settings&);
    std::vector<int> badLines;
};

// For rows whose text must leave the defaults untouched, either because it is empty or because its
// lines are rejected.
void none(Settings&) {}

TEST(SettingsFile, LinesGoodAndDamaged) {
    const SettingsCase cases[] = {
        {"empty file", "", none, {}},
        {"every setting, comments, blanks, spaces, capitals and CRLF",
         "# mine\r\n\r\n music = 3\r\nEFFECTS=0\r\ndisplay = Fullscreen\r\npicture = sharp\r\n"
         "window = 1280 x 960\r\nplace = -20, 40\r\nkey jump = Space\r\npad shoot = y\r\n",
         [](Settings& s) {
             s.music = 3;
             s.effects = 0;
             s.fullscreen = true;
             s.sharp = true;
             s.windowWidth = 1280;
             s.windowHeight = 960;
             // One place line sets this flag and both coordinates. A negative coordinate is valid
             // here, unlike a negative volume.
             s.placed = true;
             s.windowX = -20;
             s.windowY = 40;
             s.keys[Settings::Jump] = SDL_SCANCODE_SPACE;
             s.buttons[Settings::Shoot] = SDL_CONTROLLER_BUTTON_Y;
         },
         {}},
        {"no final newline", "music = 7", [](Settings& s) { s.music = 7; }, {}},
        {"unknown names",
         "volume = 3\nkey fly = Space\npad = a\nmusic = 2\n",
         [](Settings& s) { s.music = 2; },
         {1, 2, 3}},
        {"values out of range or not numbers",
         "music = 11\neffects = -1\nmusic = 5.5\nmusic = loud\neffects = 99999999999999\n"
         "window = 100 x 100\nwindow = 800\nplace = 1, 2, 3\nmusic =\n",
         none,
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"words that are not among the choices", "display = big\npicture = blurry\n", none, {1, 2}},
        {"the pace, the timer and the touch controls' size",
         "speed = 60\ntimer = On\ntouch = large\n",
         [](Settings& s) {
             // Accepted speeds are the tens from 50 to 100; the next row rejects 40, 75 and 110.
             s.speed = 60;
             s.timer = true;
             s.touchSize = Settings::LargeTouch;
         },
         {}},
        {"a pace off its steps or out of range, and words not among the choices",
         "speed = 40\nspeed = 75\nspeed = 110\ntimer = yes\ntouch = huge\n",
         none,
         {1, 2, 3, 4, 5}},
        {"the ghost: the run last chosen, its file name kept as written",
         "ghost = Run\nghost run = /home/Wanderer/replays/2026-12-15_18-14-38_2b.dmreplay\n",
         [](Settings& s) {
             // Choice words match in either case, as "Run" does here, but the path must not be
             // lowered along with them: /home/Wanderer could then name a different folder.
             s.ghost = Settings::RunGhost;
             s.ghostRun = "/home/Wanderer/replays/2026-12-15_18-14-38_2b.dmreplay";
         },
         {}},
        {"a ghost not among the choices, and a ghost run without a file",
         "ghost = fastest\nghost run =\nghost = best\n",
         [](Settings& s) { s.ghost = Settings::BestGhost; },
         {1, 2}},
        {"the leaderboard and the name sent under",
         "board = http://127.0.0.1:8080/scores\nboard name = Ada Lovelace\n",
         [](Settings& s) {
             s.board = "http://127.0.0.1:8080/scores";
             s.boardName = "Ada Lovelace";
         },
         {}},
        {"a board that is no http address, and a name too long",
         "board = ftp://host\nboard = http://\nboard = https://a b\nboard = localhost:80\n"
         "board name = " +
             std::string(33, 'a') + "\n",
         none,
         {1, 2, 3, 4, 5}},
        {"unknown keys and buttons", "key jump = Hyperspace\npad jump = turbo\n", none, {1, 2}},
        {"keys and buttons kept for the menu and the full screen",
         "key jump = Escape\nkey shoot = F11\npad jump = back\npad door = guide\n",
         none,
         {1, 2, 3, 4}},
        {"a swap written by the game reads back",
         "key jump = X\nkey shoot = Z\n",
         [](Settings& s) {
             s.keys[Settings::Jump] = SDL_SCANCODE_X;
             s.keys[Settings::Shoot] = SDL_SCANCODE_Z;
         },
         {}},
        {"one key for two actions: the later line gives way",
         "key jump = Space\nkey shoot = Space\n",
         [](Settings& s) { s.keys[Settings::Jump] = SDL_SCANCODE_SPACE; },
         {2}},
        {"another action's key that stays", "key jump = Left\npad door = a\n", none, {1, 2}},
        {"binary bytes",
         std::string("music = 4\nmu\0sic = 1\n\x01\x02\xff\neffects = 9\n", 37),
         [](Settings& s) {
             // The text's length, 37, is passed because a zero byte would end a plain C string.
             // Music staying at 4 shows that "mu\0sic = 1" was not taken for a music line.
             s.music = 4;
             s.effects = 9;
         },
         {2, 3}},
        {"a huge file", "music = 1\n" + std::string(Settings::kMaxFileBytes, '#'), none, {0}},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Settings::Problem> problems;
        const Settings got = Settings::parse(c.text, &problems);
        // Starts from the defaults, so a row states only what its text changes.
        Settings wanted;
        c.expect(wanted);
        // Comparing text covers all written settings at once and shows the difference readably
        // when it fails.
        EXPECT_EQ(got.format(), wanted.format());
        std::vector<int> lines;
        for (const auto& p : problems)
            lines.push_back(p.line);
        EXPECT_EQ(lines, c.badLines);
    }
}

TEST(SettingsFile, WhatIsWrittenReadsBackTheSame) {
    Settings s;
    s.music = 0;
    s.effects = 4;
    s.fullscreen = true;
    s.sharp = true;
    s.windowWidth = 1000;
    s.windowHeight = 700;
    s.placed = true;
    s.windowX = 12;
    s.windowY = -3;
    s.speed = 70;
    s.timer = true;
    s.touchSize = Settings::SmallTouch;
    s.ghost = Settings::RunGhost;
    // The space in the folder name checks that the value is read to the end of the line and not
    // cut at the first blank.
    s.ghostRun = "/tmp/a folder/2026-12-15_18-14-38_ending.dmreplay";
    // X is Shoot's default, so this swaps and Shoot gets Z. The written file then holds a swap
    // that must read back without a clash.
    s.bindKey(Settings::Jump, SDL_SCANCODE_X);
    s.bindKey(Settings::Left, SDL_SCANCODE_KP_4);
    s.bindButton(Settings::Door, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    s.board = "https://board.example:8443";
    s.boardName = "Ada";
    std::vector<Settings::Problem> problems;
    EXPECT_EQ(Settings::parse(s.format(), &problems).format(), s.format());
    // Equal text alone could hide a rejected line whose value happened to be the default.
    EXPECT_TRUE(problems.empty());
}

// Three dB a step, silent at 0, full at 10.
TEST(SettingsFile, VolumeStepsAreEvenToTheEar) {
    // Silence is tested by itself because the logarithm below has no finite value at 0.
    EXPECT_EQ(Settings::stepGain(0), 0.0f);
    EXPECT_EQ(Settings::stepGain(10), 1.0f);
    // For step 7 the expected level is -3 * (10 - 7) = -9 dB, a gain of about 0.355.
    for (int step = 1; step < 10; ++step)
        EXPECT_NEAR(20 * std::log10(Settings::stepGain(step)), -3.0 * (10 - step), 1e-4) << step;
}

// A key or button another action has is swapped, never lost; Escape, F11 and
// the pad's Back are refused.
TEST(SettingsFile, BindingSwapsOrRefuses) {
    Settings s;
    int other = -1;
    EXPECT_EQ(s.bindKey(Settings::Jump, SDL_SCANCODE_SPACE), Settings::Bind::Bound);
    // Jump moved from Z to Space above. Shoot now takes Space and hands over its own X, so Jump
    // ends with X and not with its default Z.
    EXPECT_EQ(s.bindKey(Settings::Shoot, SDL_SCANCODE_SPACE, &other), Settings::Bind::Swapped);
    EXPECT_EQ(other, Settings::Jump);
    EXPECT_EQ(s.keys[Settings::Shoot], SDL_SCANCODE_SPACE);
    EXPECT_EQ(s.keys[Settings::Jump], SDL_SCANCODE_X);
    EXPECT_EQ(s.bindKey(Settings::Door, SDL_SCANCODE_ESCAPE), Settings::Bind::Refused);
    EXPECT_EQ(s.bindKey(Settings::Door, SDL_SCANCODE_F11), Settings::Bind::Refused);
    EXPECT_EQ(s.keys[Settings::Door], SDL_SCANCODE_DOWN);
    // A is Jump's default button, so Jump receives the one Left gives up, the pad's left
    // direction.
    EXPECT_EQ(s.bindButton(Settings::Left, SDL_CONTROLLER_BUTTON_A, &other),
              Settings::Bind::Swapped);
    EXPECT_EQ(s.buttons[Settings::Jump], SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(s.bindButton(Settings::Left, SDL_CONTROLLER_BUTTON_BACK), Settings::Bind::Refused);
    s.resetControls();
    // Only controls were changed in this test, so resetting them must bring back the complete
    // default text.
    EXPECT_EQ(s.format(), Settings().format());
}

// Gives an empty string for a file that cannot be opened, the same as for an empty one.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A scratch configuration folder, and standard error caught while a step runs.
class SettingsFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        config = testfiles::makeScratchFolder("duskmarrow-settings");
        // A fatal failure here keeps the test body from running without a scratch folder.
        ASSERT_FALSE(config.empty());
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        // A test makes the folder read-only; give it back before removing it.
        std::system(("chmod -R u+w '" + config + "' 2>/dev/null").c_str());
        testfiles::removeFolder(config);
    }
    // Runs the step with descriptor 2 pointing at a log file, then returns what was logged.
    // Switching the descriptor catches output however it is written, through stdio or directly.
    // The log sits beside the duskmarrow folder, not in it, so it does not disturb what a test
    // finds there.
    template <typename Step> std::string stderrOf(Step step) {
        std::fflush(stderr);
        const std::string log = config + "/stderr.txt";
        // Keeps the real standard error reachable so that it can be put back after the step.
        const int saved = dup(2);
        FILE* out = std::fopen(log.c_str(), "w");
        dup2(fileno(out), 2);
        step();
        // Flushed before switching back, so that buffered text goes to the log and not to the real
        // standard error.
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::fclose(out);
        return readFile(log);
    }
    std::string config;
};

// Counts newline characters, so a last line without one is not counted.
int lines(const std::string& text) {
    int count = 0;
    for (const char c : text)
        count += c == '\n' ? 1 : 0;
    return count;
}

TEST_F(SettingsFolder, SavedSettingsComeBackAndLeaveNoTemporaryFile) {
    Settings s;
    s.music = 2;
    s.sharp = true;
    // The scratch folder has no duskmarrow folder yet, so save has to create it.
    EXPECT_TRUE(s.save());
    EXPECT_EQ(Settings::path(), config + "/duskmarrow/settings.conf");
    bool found = false;
    EXPECT_EQ(Settings::load(&found).format(), s.format());
    EXPECT_TRUE(found);
    // ls -A lists hidden names too, so a temporary file starting with a dot would also be counted.
    EXPECT_EQ(std::system(("test $(ls -A '" + config + "/duskmarrow' | wc -l) -eq 1").c_str()), 0)
        << "something beside settings.conf was left";
}

TEST_F(SettingsFolder, ADamagedLineIsNamedOnceAndTheRestIsKept) {
    mkdir((config + "/duskmarrow").c_str(), 0755);
    // The temporary stream closes at the end of this statement, so the text is on disk before load
    // runs.
    std::ofstream(config + "/duskmarrow/settings.conf") << "music = 4\nmusic = 40\neffects = 2\n";
    Settings got;
    const std::string said = stderrOf([&] { got = Settings::load(); });
    EXPECT_EQ(got.music, 4);
    EXPECT_EQ(got.effects, 2);
    EXPECT_EQ(lines(said), 1) << said;
    EXPECT_NE(said.find("settings.conf line 2:"), std::string::npos) << said;
}

// The keys of an older keys.conf are read once, when there is no settings file
// yet, and kept in the settings from then on.
TEST_F(SettingsFolder, AnOldKeysFileIsCarriedOver) {
    mkdir((config + "/duskmarrow").c_str(), 0755);
    std::ofstream(config + "/duskmarrow/keys.conf") << "jump = Space\nshoot = C\n";
    MenuHost menu;
    menu.load();
    EXPECT_EQ(menu.settings().keys[Settings::Jump], SDL_SCANCODE_SPACE);
    EXPECT_EQ(menu.settings().keys[Settings::Shoot], SDL_SCANCODE_C);
    ASSERT_TRUE(menu.settings().save());
    // Changes the old file after the settings were saved. If it were still consulted, Jump would
    // become J below.
    std::ofstream(config + "/duskmarrow/keys.conf") << "jump = J\n";
    // A fresh host holds nothing from the first, so its keys can only come from disk.
    MenuHost again;
    again.load();
    EXPECT_EQ(again.settings().keys[Settings::Jump], SDL_SCANCODE_SPACE);
}

// The settings file replaced by a folder: the defaults, one line, and no
// settings written over it.
TEST_F(SettingsFolder, AFolderInPlaceOfTheFile) {
    ASSERT_EQ(mkdir((config + "/duskmarrow").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((config + "/duskmarrow/settings.conf").c_str(), 0755), 0);
    Settings got;
    // A value other than the default, to show that load really replaces it.
    got.music = 1;
    const std::string said = stderrOf([&] { got = Settings::load(); });
    EXPECT_EQ(got.format(), Settings().format());
    EXPECT_EQ(lines(said), 1) << said;
    EXPECT_NE(said.find("is not a file"), std::string::npos) << said;
}

// A folder that cannot be written: saving fails, the first failure says once
// that settings will not be kept, and nothing is left behind. Run in a child
// process as an ordinary user, since root may write anywhere, and so that the
// "once" starts afresh.
TEST_F(SettingsFolder, AReadOnlyFolderSaysOnceThatSettingsWillNotBeKept) {
    ASSERT_EQ(mkdir((config + "/duskmarrow").c_str(), 0755), 0);
    // Written while the folder still allows it; the chmod below then blocks new files.
    std::ofstream(config + "/duskmarrow/settings.conf") << "music = 5\n";
    ASSERT_EQ(chmod((config + "/duskmarrow").c_str(), 0555), 0);
    // The child may run as another user and still has to create its log in this folder.
    ASSERT_EQ(chmod(config.c_str(), 0777), 0);
    const std::string log = config + "/stderr.txt";
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first, since a process that has given up root may no longer change it.
        // Exit codes 3, 4 and 5 tell the parent which stage failed.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        FILE* out = std::fopen(log.c_str(), "w");
        if (out == nullptr) _exit(4);
        dup2(fileno(out), 2);
        Settings s;
        s.music = 9;
        const bool first = s.save();
        // Both results are stored before they are tested; joined in one condition, a first result
        // that settled it would skip the second save, and the "once" would go untested.
        const bool second = s.save();
        const Settings back = Settings::load();
        // Leaves through _exit so the child does not run the test program's exit handlers or flush
        // output buffers copied from the parent. Music must be 5, from the file, not the 9 that
        // could not be saved.
        _exit(!first && !second && back.music == 5 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string said = readFile(log);
    // One line for two failed saves and a load.
    EXPECT_EQ(lines(said), 1) << said;
    EXPECT_NE(said.find("settings will not be kept"), std::string::npos) << said;
    EXPECT_EQ(readFile(config + "/duskmarrow/settings.conf"), "music = 5\n");
}

} // namespace
