// The game with damaged data: a file of each kind the game reads (each loader,
// and each place in the game a file is first needed) missing, cut to half its
// length, or overwritten with random bytes; the whole data folder missing, in
// which every shipped file must be named; and no display at all. Each case
// runs the real programs of this build from a scratch folder, bounded by a
// timeout: the game must reach the title, play what it can, name each missing
// file once, and never crash or hang.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/Files.h"

namespace {

const char* const kMissingLine = "cannot read data file ";

using testfiles::builtProgram;
using testfiles::readFile;
using testfiles::repositoryRoot;
using testfiles::writeFile;

// The files of the game's data folder, by name.
std::vector<std::string> dataFiles() {
    std::vector<std::string> names;
    if (DIR* dir = opendir("data")) {
        while (const dirent* entry = readdir(dir)) {
            // Folders (the desktop icons) hold nothing the game itself reads.
            if (entry->d_name[0] != '.' && entry->d_type != DT_DIR) names.push_back(entry->d_name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The scene that builds each segment's map.
const std::map<std::string, int> kSceneOfMap = {
    {"map1a.txt", 2},  {"map1b.txt", 4},  {"map1c.txt", 5},  {"map2a.txt", 6},
    {"map2b.txt", 8},  {"map2c.txt", 9},  {"map3a.txt", 10}, {"map3b.txt", 12},
    {"map3c.txt", 14}, {"map3d.txt", 15}, {"map4a.txt", 16}, {"map4b.txt", 17},
};

// Keys for a short game: Z on the title (a map case starts in its segment and
// takes it as a jump), then running right, jumping and shooting. States are
// written into the folder: at frame 10 (a segment started by --scene is
// running), 30 (the title is up) and 120 (Z on the title has led into the
// first segment).
std::string playScript(const std::string& folder) {
    std::string script = "10 state " + folder + "/early.json\n30 state " + folder +
                         "/title.json\n40 down z\n44 up z\n100 down right\n120 state " + folder +
                         "/play.json\n";
    for (int frame = 110; frame < 300; frame += 10) {
        script += std::to_string(frame) + " down x\n" + std::to_string(frame + 4) + " up x\n";
        if (frame % 40 == 30) {
            script += std::to_string(frame) + " down z\n" + std::to_string(frame + 14) + " up z\n";
        }
    }
    return script;
}

struct Outcome {
    int status = -1; // exit status; 124 when the timeout ended it
    std::string err;
};

// Runs a command from a folder with a time limit; standard error is kept.
Outcome runFrom(const std::string& folder, const std::string& command, int limitSeconds) {
    const std::string line = "cd '" + folder + "' && timeout -k 5 " + std::to_string(limitSeconds) +
                             " " + command + " >out.txt 2>err.txt";
    const int raw = std::system(line.c_str());
    Outcome run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.err = readFile(folder + "/err.txt");
    return run;
}

// How often standard error names each file as missing.
std::map<std::string, int> namedMissing(const std::string& err) {
    std::map<std::string, int> named;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(kMissingLine);
        if (at == std::string::npos) continue;
        std::string path = line.substr(at + std::string(kMissingLine).size());
        named[path.substr(path.rfind('/') + 1)] += 1;
    }
    return named;
}

// The scene code in a state file, or -1.
int sceneIn(const std::string& state) {
    const std::string key = "\"scene\":";
    const size_t at = state.find(key);
    return at == std::string::npos ? -1 : std::atoi(state.c_str() + at + key.size());
}

bool inStage(const std::string& state) {
    const int scene = sceneIn(state);
    return scene >= 2 && scene <= 17 && state.find("\"stage\":{") != std::string::npos;
}

// A scratch folder, removed at the end of the test.
class Scratch : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(access(builtProgram("duskmarrow-headless").c_str(), X_OK), 0)
            << "build duskmarrow-headless first";
        dir = testfiles::makeScratchFolder("duskmarrow-baddata");
        ASSERT_NE(dir, "");
        writeFile(dir + "/play.txt", playScript(dir));
    }
    void TearDown() override { EXPECT_TRUE(testfiles::removeFolder(dir)); }

    // Runs the game in the folder with the keys of playScript, for 300 frames.
    Outcome play(const std::string& folder, const std::string& program,
                 const std::string& options) {
        return runFrom(folder,
                       "'" + program + "' --script '" + dir + "/play.txt' --frames 300 --state '" +
                           dir + "/end.json' " + options,
                       120);
    }

    std::string dir;
};

enum Damage { MISSING, HALF, RANDOM_BYTES };

struct Case {
    std::string file;
    Damage damage;
};

void PrintTo(const Case& c, std::ostream* out) {
    static const char* const kinds[] = {"missing", "cut to half", "random bytes"};
    *out << c.file << " " << kinds[c.damage];
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    static const char* const kinds[] = {"Missing", "Half", "RandomBytes"};
    std::string name = std::string(kinds[info.param.damage]) + "_";
    for (const char c : info.param.file)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// One file for each way the game reads its data: pictures cut into frames
// (PNG and BMP), whole pictures (PNG, the big background BMP), a boss's
// numbered frames, short sounds (WAV, MP3), the tunes (Ogg: the title's and a
// segment's), and the maps of the first and the last segment. The other files
// go through the same loaders; the test with no data folder at all names every
// one of them.
const char* const kRepresentatives[] = {
    "chara_black.png",
    "block.bmp",
    "title_re.png",
    "haikei.bmp",
    "boss3_54.bmp",
    "playerJump.wav",
    "OK.mp3",
    "BGM(menu-aggressive).ogg",
    "BGM(action_stage-rock).ogg",
    "map1a.txt",
    "map4b.txt",
};

std::vector<Case> everyDamage() {
    std::vector<Case> cases;
    for (const char* file : kRepresentatives) {
        for (const Damage damage : {MISSING, HALF, RANDOM_BYTES})
            cases.push_back({file, damage});
    }
    return cases;
}

class DamagedFile : public Scratch, public ::testing::WithParamInterface<Case> {};

TEST_P(DamagedFile, GameReachesTheTitleAndPlays) {
    const Case& c = GetParam();
    const std::string original = repositoryRoot() + "/data/" + c.file;
    ASSERT_EQ(access(original.c_str(), R_OK), 0) << c.file << " is no longer in data/";

    // A copy of data/ that links to every file but the damaged one.
    const std::string work = dir + "/work";
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((work + "/data").c_str(), 0755), 0);
    for (const std::string& file : dataFiles()) {
        if (file == c.file) continue;
        ASSERT_EQ(
            symlink((repositoryRoot() + "/data/" + file).c_str(), (work + "/data/" + file).c_str()),
            0);
    }
    std::string bytes = readFile(original);
    if (c.damage == HALF) {
        bytes.resize(bytes.size() / 2);
    } else if (c.damage == RANDOM_BYTES) {
        std::mt19937 random(static_cast<uint32_t>(std::hash<std::string>()(c.file)));
        for (char& b : bytes)
            b = static_cast<char>(random());
    }
    if (c.damage != MISSING) writeFile(work + "/data/" + c.file, bytes);

    const auto map = kSceneOfMap.find(c.file);
    const bool isMap = map != kSceneOfMap.end();
    const Outcome run = play(work, builtProgram("duskmarrow-headless"),
                             isMap ? "--scene " + std::to_string(map->second) : "");
    ASSERT_NE(run.status, 124) << "the game hung\n" << run.err;
    ASSERT_EQ(run.status, 0) << run.err;

    // Everything but a map is read before the title, and the game goes on to
    // play; a map is read when its segment starts, which then runs (with a
    // floor missing the wanderer may well fall and lose every life).
    if (isMap) {
        EXPECT_TRUE(inStage(readFile(dir + "/early.json"))) << "the segment did not start";
    } else {
        EXPECT_EQ(sceneIn(readFile(dir + "/title.json")), 1) << "no title";
        EXPECT_TRUE(inStage(readFile(dir + "/play.json"))) << "no play after the title";
    }
    EXPECT_GE(sceneIn(readFile(dir + "/end.json")), 1) << "no state at the end";

    // The damaged file is named at most once (exactly once when it is missing);
    // no file that is there is named at all.
    const std::map<std::string, int> named = namedMissing(run.err);
    for (const auto& [file, times] : named) {
        if (file == c.file) continue;
        EXPECT_NE(access((work + "/data/" + file).c_str(), F_OK), 0)
            << file << " is there but was named missing\n"
            << run.err;
        EXPECT_EQ(times, 1) << file << " named " << times << " times";
    }
    const auto damaged = named.find(c.file);
    const int times = damaged == named.end() ? 0 : damaged->second;
    if (c.damage == MISSING) {
        EXPECT_EQ(times, 1) << run.err;
    } else {
        EXPECT_LE(times, 1) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(EachLoader, DamagedFile, ::testing::ValuesIn(everyDamage()), caseName);

TEST_F(Scratch, NoDataFolderAnywhere) {
    // The runner is copied to a folder with no data beside it or above it, and
    // started from another such folder.
    const std::string bin = dir + "/bin", work = dir + "/work";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    const std::string program = bin + "/duskmarrow-headless";
    ASSERT_EQ(
        std::system(("cp '" + builtProgram("duskmarrow-headless") + "' '" + program + "'").c_str()),
        0);

    const Outcome run = play(work, program, "");
    ASSERT_NE(run.status, 124) << "the game hung\n" << run.err;
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sceneIn(readFile(dir + "/title.json")), 1) << "no title";
    EXPECT_TRUE(inStage(readFile(dir + "/play.json")));
    const std::map<std::string, int> named = namedMissing(run.err);
    for (const std::string& file : dataFiles()) {
        const auto found = named.find(file);
        EXPECT_EQ(found == named.end() ? 0 : found->second, 1) << file;
    }
}

// With no font on the machine (fontconfig given a configuration without any)
// the game says so in one line, draws no words, and plays on from the title
// into the first segment; no data file is named missing.
TEST_F(Scratch, NoFontAnywhere) {
    const std::string work = dir + "/work";
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    ASSERT_EQ(symlink((repositoryRoot() + "/data").c_str(), (work + "/data").c_str()), 0);
    writeFile(dir + "/fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig>\n  <cachedir>" + dir +
                                       "/cache</cachedir>\n</fontconfig>\n");
    const Outcome run = runFrom(work,
                                "env FONTCONFIG_FILE='" + dir + "/fonts.conf' '" +
                                    builtProgram("duskmarrow-headless") + "' --script '" + dir +
                                    "/play.txt' --frames 300 --state '" + dir + "/end.json'",
                                120);
    ASSERT_NE(run.status, 124) << "the game hung\n" << run.err;
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sceneIn(readFile(dir + "/title.json")), 1) << "no title";
    EXPECT_TRUE(inStage(readFile(dir + "/play.json"))) << "no play after the title";
    int told = 0;
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("No font was found") == std::string::npos) continue;
        ++told;
        EXPECT_EQ(line.rfind("duskmarrow: ", 0), 0u) << line;
        EXPECT_NE(line.find("fontconfig"), std::string::npos) << line;
    }
    EXPECT_EQ(told, 1) << run.err;
    EXPECT_TRUE(namedMissing(run.err).empty()) << run.err;
}

// Without a display the windowed game says so in one clear line and ends with
// status 1 at once: it does not wait for a display (a game that waits runs into
// the time limit and ends with the limit's status instead).
TEST_F(Scratch, NoDisplay) {
    const std::string game = builtProgram("duskmarrow");
    ASSERT_EQ(access(game.c_str(), X_OK), 0) << "build duskmarrow first";
    const struct {
        const char* what;
        const char* environment;
    } displays[] = {
        {"X11 without DISPLAY", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11"},
        {"Wayland without a compositor",
         "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=wayland XDG_RUNTIME_DIR=\"$PWD\""},
    };
    for (const auto& display : displays) {
        SCOPED_TRACE(display.what);
        const Outcome run = runFrom(dir, std::string(display.environment) + " '" + game + "'", 10);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err.rfind("duskmarrow: ", 0), 0u) << run.err;
        EXPECT_TRUE(run.err.find("display") != std::string::npos ||
                    run.err.find("window") != std::string::npos)
            << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

} // namespace
