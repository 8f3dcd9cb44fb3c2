// The headless runner as a program: its options, its script, and the pictures
// and state files it writes. Runs the built duskmarrow-headless beside this test.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Json.h"
#include "platform/ReplayFile.h"
#include "support/Files.h"

namespace {

using testfiles::readFile;
using testfiles::repositoryRoot;
using testfiles::writeFile;

// The runner is built into the same folder as this test program.
std::string runnerPath() {
    return testfiles::builtProgram("duskmarrow-headless");
}

// Sanitizer builds of the programs report leaks inside system libraries that
// the suppressions file names; children get it even when this test runs alone.
std::string childEnvironment() {
    return "LSAN_OPTIONS='suppressions=" + repositoryRoot() +
           "/tests/lsan.supp:print_suppressions=0' ";
}

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// A fresh folder per test for scripts and outputs.
class Runner : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(access(runnerPath().c_str(), X_OK), 0)
            << "build duskmarrow-headless first: " << runnerPath();
        dir = testfiles::makeScratchFolder("duskmarrow-runner");
        ASSERT_NE(dir, "");
    }
    void TearDown() override { EXPECT_TRUE(testfiles::removeFolder(dir)); }

    // Runs the runner with the arguments (already quoted where needed) from
    // the given folder (the repository root by default).
    Result run(const std::string& arguments, const std::string& from = "") {
        const std::string where = from.empty() ? repositoryRoot() : from;
        const std::string command = "cd '" + where + "' && " + childEnvironment() + "'" +
                                    runnerPath() + "' " + arguments + " >'" + dir +
                                    "/out.txt' 2>'" + dir + "/err.txt'";
        Result result;
        const int raw = std::system(command.c_str());
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = readFile(dir + "/out.txt");
        result.err = readFile(dir + "/err.txt");
        return result;
    }

    Json state(const std::string& name) {
        Json json;
        const std::string text = readFile(dir + "/" + name);
        EXPECT_TRUE(parseJson(text, json)) << name << ": " << text;
        return json;
    }

    std::string dir;
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

TEST_F(Runner, HelpShowsTheUsage) {
    const Result result = run("--help");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("usage: duskmarrow-headless"), std::string::npos);
    for (const char* option : {"--script", "--scene", "--lives", "--life", "--frames", "--seed",
                               "--clock real", "--state", "shot FILE.png", "state FILE.json"}) {
        EXPECT_NE(result.out.find(option), std::string::npos) << option;
    }
}

TEST_F(Runner, BadArgumentsFailWithOneLine) {
    for (const char* arguments :
         {"--scene 0", "--scene 19", "--scene two", "--lives -1", "--life x", "--frames",
          "--frames 1x", "--seed -5", "--clock fast", "--bogus 1", "--script /nonexistent/s.txt"}) {
        const Result result = run(arguments);
        EXPECT_NE(result.status, 0) << arguments;
        const std::vector<std::string> said = lines(result.err);
        ASSERT_EQ(said.size(), 1u) << arguments << ": " << result.err;
        EXPECT_EQ(said[0].rfind("duskmarrow-headless: ", 0), 0u) << said[0];
    }
}

TEST_F(Runner, BadScriptLinesFailNamingTheLine) {
    const struct {
        const char* script;
        int line;
    } cases[] = {
        {"10 down z\nabc down z\n", 2},
        {"5 down q\n", 1},
        {"5 jump\n", 1},
        {"5 close now\n", 1},
        {"0 shot a.png\n", 1},
        {"5 down\n", 1},
        {"# fine\n\n5\n", 3},
        {"5 down 0x100\n", 1},
        {"-3 close\n", 1},
        {"5 state\n", 1},
        {"5 up z x\n", 1},
    };
    for (const auto& c : cases) {
        writeFile(dir + "/bad.txt", c.script);
        const Result result = run("--frames 3 --script '" + dir + "/bad.txt'");
        EXPECT_NE(result.status, 0) << c.script;
        const std::vector<std::string> said = lines(result.err);
        ASSERT_EQ(said.size(), 1u) << c.script << ": " << result.err;
        EXPECT_NE(said[0].find("line " + std::to_string(c.line) + ":"), std::string::npos)
            << c.script << ": " << said[0];
    }
}

// Frame numbers with leading zeros are still decimal; key codes may be hex.
TEST_F(Runner, ZeroPaddedFramesAreDecimal) {
    writeFile(dir + "/padded.txt", "0090 state " + dir + "/s.json\n0010 down 0x2C\n");
    ASSERT_EQ(run("--frames 200 --script '" + dir + "/padded.txt'").status, 0);
    EXPECT_EQ(state("s.json")["frame"].number, 90);
}

// Keys take effect at the first refresh after their frame; states and shots
// are taken right after their frame is shown.
TEST_F(Runner, ScriptDrivesTheGameAndWritesStatesAndShots) {
    writeFile(dir + "/play.txt", "# start a game from the title\n"
                                 "10 down z   # held until frame 12\n"
                                 "\n"
                                 "12 up z\n"
                                 "10 state s10.json\n"
                                 "11 state s11.json\n"
                                 "60 state s60.json\n"
                                 "60 shot s60.png\n"
                                 "70 close\n");
    const Result result = run("--script play.txt --frames 1000 --seed 7 --state end.json", dir);
    ASSERT_EQ(result.status, 0) << result.err;

    const Json s10 = state("s10.json");
    const std::vector<std::string> topKeys = {"frame", "scene",     "lives",   "life",
                                              "stage", "player",    "objects", "enemies",
                                              "shots", "enemyList", "playing"};
    EXPECT_EQ(s10.keys, topKeys);
    EXPECT_EQ(s10["frame"].number, 10);
    EXPECT_EQ(s10["scene"].number, 1);
    EXPECT_TRUE(s10["stage"].isNull());
    EXPECT_TRUE(s10["player"].isNull());

    const Json s11 = state("s11.json");
    EXPECT_EQ(s11["frame"].number, 11);
    EXPECT_EQ(s11["scene"].number, 2); // the wipe before the first segment
    EXPECT_EQ(s11["lives"].number, 3);
    EXPECT_EQ(s11["life"].number, 3);
    EXPECT_TRUE(s11["stage"].isNull());
    EXPECT_EQ(s11["objects"].number, 0);

    // Frames 11 to 50 are the wipe; frame 60 is the segment's tenth.
    const Json s60 = state("s60.json");
    const Json& stage = s60["stage"];
    ASSERT_EQ(stage.kind, Json::OBJECT);
    EXPECT_EQ(stage.keys,
              (std::vector<std::string>{"class", "viewX", "viewY", "exitCode", "frame"}));
    EXPECT_EQ(stage["class"].text, "Stage1a");
    EXPECT_EQ(stage["frame"].number, 10);
    EXPECT_EQ(stage["exitCode"].number, -1);
    const Json& player = s60["player"];
    ASSERT_EQ(player.kind, Json::OBJECT);
    EXPECT_EQ(player.keys,
              (std::vector<std::string>{"x", "y", "vx", "vy", "facingRight", "jumpTimer",
                                        "invincible", "shotCooldown", "slowed"}));
    EXPECT_EQ(player["facingRight"].kind, Json::BOOL);
    EXPECT_EQ(player["slowed"].kind, Json::BOOL);
    EXPECT_EQ(s60["enemyList"].items.size(), static_cast<size_t>(s60["enemies"].number));
    EXPECT_GE(s60["objects"].number, s60["enemies"].number + 2); // the map and the player too
    for (const Json& enemy : s60["enemyList"].items) {
        EXPECT_EQ(enemy.keys, (std::vector<std::string>{"class", "x", "y", "w", "h"}));
        EXPECT_FALSE(enemy["class"].text.empty());
        EXPECT_EQ(enemy["class"].text.find_first_of(" :*"), std::string::npos)
            << enemy["class"].text;
    }
    EXPECT_EQ(s60["playing"].kind, Json::ARRAY);

    const Json end = state("end.json");
    EXPECT_EQ(end["frame"].number, 70);

    // A PNG of the whole 640 x 480 back buffer.
    const std::string png = readFile(dir + "/s60.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) |
               (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) |
               static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 640);
    EXPECT_EQ(be32(20), 480);
}

TEST_F(Runner, HundredTwentyFramesStayOnTheTitle) {
    const Result result = run("--frames 120 --state '" + dir + "/s.json'");
    ASSERT_EQ(result.status, 0) << result.err;
    const Json s = state("s.json");
    EXPECT_EQ(s["frame"].number, 120);
    EXPECT_EQ(s["scene"].number, 1);
    EXPECT_TRUE(s["stage"].isNull());
    EXPECT_TRUE(s["player"].isNull());
    EXPECT_EQ(s["objects"].number, 0);
    EXPECT_EQ(s["enemyList"].items.size(), 0u);
    ASSERT_EQ(s["playing"].items.size(), 1u);
    EXPECT_EQ(s["playing"][0].text, "bgmMenu");
}

TEST_F(Runner, StartsAtTheGivenSceneWithTheGivenLives) {
    const struct {
        int scene;
        const char* stage;
    } cases[] = {{2, "Stage1a"}, {5, "Stage1c"}, {13, "Stage3b"}, {17, "Stage4b"}, {18, nullptr}};
    for (const auto& c : cases) {
        const Result result = run("--scene " + std::to_string(c.scene) +
                                  " --lives 2 --life 1 --frames 5 --state '" + dir + "/s.json'");
        ASSERT_EQ(result.status, 0) << result.err;
        const Json s = state("s.json");
        EXPECT_EQ(s["scene"].number, c.scene);
        EXPECT_EQ(s["lives"].number, 2);
        EXPECT_EQ(s["life"].number, 1);
        if (c.stage == nullptr) {
            EXPECT_TRUE(s["stage"].isNull());
        } else {
            ASSERT_EQ(s["stage"].kind, Json::OBJECT) << c.scene;
            EXPECT_EQ(s["stage"]["class"].text, c.stage);
            EXPECT_EQ(s["player"].kind, Json::OBJECT) << c.scene;
        }
    }
}

// With the fixed clock and a seed, two runs are the same run.
TEST_F(Runner, SameSeedGivesTheSameRun) {
    const std::string common = "--scene 17 --frames 300 --seed 11 --state '" + dir;
    ASSERT_EQ(run(common + "/a.json'").status, 0);
    ASSERT_EQ(run(common + "/b.json'").status, 0);
    const std::string a = readFile(dir + "/a.json");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, readFile(dir + "/b.json"));
}

// Started from a folder without data, the runner finds the data beside it.
TEST_F(Runner, FindsTheDataFromAnotherFolder) {
    const Result result = run("--scene 2 --frames 3 --state s.json", dir);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.find("map1a.txt"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("title_re.png"), std::string::npos) << result.err;
    EXPECT_EQ(state("s.json")["stage"]["class"].text, "Stage1a");
}

// The game itself, with no display to open its window on: one line and exit
// status 1 at once, never a hang.
TEST_F(Runner, GameWithoutADisplayExitsAtOnce) {
    const std::string game = runnerPath().substr(0, runnerPath().rfind('/') + 1) + "duskmarrow";
    ASSERT_EQ(access(game.c_str(), X_OK), 0) << "build duskmarrow first: " << game;
    for (const char* display : {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                                "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:7777"}) {
        const std::string command = childEnvironment() + display + " timeout 30 '" + game + "' >'" +
                                    dir + "/out.txt' 2>'" + dir + "/err.txt'";
        const int raw = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << display << ": " << raw;
        const std::vector<std::string> said = lines(readFile(dir + "/err.txt"));
        ASSERT_EQ(said.size(), 1u) << display << ": " << readFile(dir + "/err.txt");
        EXPECT_NE(said[0].find("duskmarrow: cannot open the game window: no display"),
                  std::string::npos)
            << said[0];
    }
}

} // namespace

// Everything of a state but the count of frames since the program started.
std::string withoutFrameCount(const std::string& state) {
    const size_t start = state.find("\"frame\"");
    const size_t end = state.find(',', start);
    return start == std::string::npos ? state : state.substr(0, start) + state.substr(end + 1);
}

// A game played by a script and kept as a replay is the same game when the
// replay is played: the same state after the last frame, a death included.
TEST_F(Runner, AReplayPlaysTheRecordedGameToTheSameState) {
    writeFile(dir + "/play.txt", "5 down z\n6 up z\n"
                                 "50 down right\n120 down z\n140 up z\n150 down x\n151 up x\n"
                                 "300 up right\n310 down left\n330 down x\n331 up x\n"
                                 "700 close\n");
    Result result = run("--script '" + dir + "/play.txt' --record '" + dir +
                        "/game.dmreplay' --state '" + dir + "/played.json'");
    ASSERT_EQ(result.status, 0) << result.err;
    result = run("--replay '" + dir + "/game.dmreplay' --state '" + dir + "/watched.json'");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string played = readFile(dir + "/played.json");
    EXPECT_EQ(withoutFrameCount(played), withoutFrameCount(readFile(dir + "/watched.json")));
    const Json s = state("watched.json");
    EXPECT_EQ(s["stage"]["class"].text, "Stage1a");
    EXPECT_EQ(s["lives"].number, 2) << "the wanderer died on the way";
}

// The route test's keys, written as a replay file, play from the title's
// start of a game to the fall of the last boss.
TEST_F(Runner, TheRoutesKeysAsAReplayPlayToTheLastBossesFall) {
    Result result = run("--route tests/route --record '" + dir + "/route.dmreplay' --state '" +
                        dir + "/played.json'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(state("played.json")["scene"].number, 18) << "the route reaches the ending";
    const std::string bytes = readFile(dir + "/route.dmreplay");
    EXPECT_LT(bytes.size(), 32768u) << "a whole game in a few KiB";
    std::printf("the whole route as a replay: %zu bytes\n", bytes.size());

    result = run("--replay '" + dir + "/route.dmreplay' --state '" + dir + "/watched.json'");
    ASSERT_EQ(result.status, 0) << result.err;
    const Json s = state("watched.json");
    EXPECT_EQ(s["scene"].number, 18) << "the last boss has fallen: the ending comes";
    EXPECT_EQ(s["lives"].number, 3);

    // Verified: a finished run, its time from 1a's first frame to the
    // ending's, and each segment's first entry on the way, in play order.
    result = run("--verify '" + dir + "/route.dmreplay'");
    ASSERT_EQ(result.status, 0) << result.err;
    std::printf("verified: %s", result.out.c_str());
    EXPECT_EQ(lines(result.out).size(), 1u);
    Json verified;
    ASSERT_TRUE(parseJson(result.out, verified)) << result.out;
    EXPECT_TRUE(verified["valid"].boolean);
    EXPECT_TRUE(verified["proved"]["finished"].boolean);
    EXPECT_EQ(verified["stated"]["speed"].number, 100);
    EXPECT_FALSE(verified["stated"]["practice"].boolean);
    const std::vector<std::string> order = {"1a", "1b", "1c", "2a", "2b", "2c",    "3a",
                                            "3b", "3c", "3d", "4a", "4b", "ending"};
    const Json& splits = verified["proved"]["splits"];
    ASSERT_EQ(splits.items.size(), order.size());
    double before = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(splits.items[i]["segment"].text, order[i]);
        EXPECT_GT(splits.items[i]["frames"].number, before) << order[i];
        before = splits.items[i]["frames"].number;
    }
    EXPECT_EQ(splits.items[0]["frames"].number, 0) << "the run starts at 1a's first frame";
    EXPECT_EQ(splits.items.back()["frames"].number, verified["proved"]["frames"].number);
    EXPECT_EQ(splits.items.back()["time"].text, verified["proved"]["time"].text);

    // The same game cut short in 2a is verified as not finished.
    ASSERT_EQ(run("--route tests/route --frames 3100 --record '" + dir + "/short.dmreplay'").status,
              0);
    result = run("--verify '" + dir + "/short.dmreplay'");
    EXPECT_EQ(result.status, 1) << result.err;
    ASSERT_TRUE(parseJson(result.out, verified)) << result.out;
    EXPECT_TRUE(verified["valid"].boolean);
    EXPECT_FALSE(verified["proved"]["finished"].boolean);
    EXPECT_EQ(verified["proved"]["splits"].items.size(), 4u) << "1a, 1b, 1c and 2a were reached";
}

// A finished run kept as the window keeps it is verified from its replay and
// becomes the personal best: its time and each segment's entry, and its
// replay kept apart from the newest twenty, verifying to the same run. A
// damaged bests file costs only the bests it held.
TEST_F(Runner, AFinishedRunKeptIsVerifiedAndBecomesTheBest) {
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    ASSERT_EQ(mkdir((dir + "/duskmarrow").c_str(), 0755), 0);
    writeFile(dir + "/duskmarrow/bests.txt", "run many\n");
    ASSERT_EQ(readFile(dir + "/duskmarrow/bests.txt"), "run many\n");
    const Result result = run("--route tests/route --keep");
    unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string bests = readFile(dir + "/duskmarrow/bests.txt");
    const Result verified = run("--verify '" + dir + "/duskmarrow/bests/run.dmreplay'");
    ASSERT_EQ(verified.status, 0) << verified.err;
    Json run;
    ASSERT_TRUE(parseJson(verified.out, run)) << verified.out;
    EXPECT_NE(bests.find("\nrun " + run["proved"]["frames"].text + "\n"), std::string::npos)
        << bests;
    for (const Json& split : run["proved"]["splits"].items)
        EXPECT_NE(bests.find("split " + split["segment"].text + " " + split["frames"].text + "\n"),
                  std::string::npos)
            << split["segment"].text << " in\n"
            << bests;
    // The replays' rotation holds the game itself, not the best's copy.
    EXPECT_EQ(lines(readFile(dir + "/duskmarrow/bests.txt")).size(), 2u + 1u + 13u);
}

// A run slowed for a moment midway is never a best, even once back at full
// pace: the run remembers its slowest pace as its replay does, and the replay
// kept says so.
TEST_F(Runner, ARunSlowedMidwayIsNeverABest) {
    writeFile(dir + "/slowed.txt", "3000 pace 50\n3060 pace 100\n");
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    const Result result = run("--route tests/route --keep --script '" + dir + "/slowed.txt'");
    unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(result.status, 0) << result.err;
    struct stat info;
    EXPECT_NE(stat((dir + "/duskmarrow/bests.txt").c_str(), &info), 0) << "no best was kept";
    EXPECT_NE(stat((dir + "/duskmarrow/bests/run.dmreplay").c_str(), &info), 0);
    std::string kept;
    if (DIR* folder = opendir((dir + "/duskmarrow/replays").c_str())) {
        while (const dirent* entry = readdir(folder)) {
            if (entry->d_name[0] != '.') kept = dir + "/duskmarrow/replays/" + entry->d_name;
        }
        closedir(folder);
    }
    ASSERT_NE(kept.find("_ending.dmreplay"), std::string::npos) << kept;
    const Result verified = run("--verify '" + kept + "'");
    Json proof;
    ASSERT_TRUE(parseJson(verified.out, proof)) << verified.out << verified.err;
    EXPECT_TRUE(proof["proved"]["finished"].boolean);
    EXPECT_EQ(proof["stated"]["speed"].number, 50);
}

// Files that are not replays this game can play are refused with one line.
TEST_F(Runner, ARefusedReplayIsNamedWithItsReason) {
    writeFile(dir + "/junk.dmreplay", std::string("DMREPLAY\x01\x00\x00\x00 not really", 22));
    // Data whose first map differs by one tile from the one the replay was made on.
    std::string map = readFile("data/map1a.txt");
    ASSERT_FALSE(map.empty());
    map[map.find('0')] = '1';
    ASSERT_EQ(std::system(("mkdir '" + dir + "/other' && cd '" + dir + "/other' && mkdir data && " +
                           "ln -s '" + repositoryRoot() + "'/data/* data/ && rm data/map1a.txt")
                              .c_str()),
              0);
    writeFile(dir + "/other/data/map1a.txt", map);
    const std::string kept = repositoryRoot() + "/tests/fuzz/corpus/replay/1a-closed.dmreplay";
    const struct {
        std::string file;
        std::string from;
        const char* reason;
    } cases[] = {{dir + "/junk.dmreplay", "", "checksum does not match"},
                 {dir + "/missing.dmreplay", "", "cannot read the replay"},
                 {kept, dir + "/other", "recorded on other game data"}};
    for (const auto& c : cases) {
        for (const char* option : {"--replay", "--verify"}) {
            const Result result = run(std::string(option) + " '" + c.file + "'", c.from);
            EXPECT_EQ(result.status, 2) << option << " " << c.file;
            EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
            EXPECT_EQ(lines(result.err).size(), 1u) << result.err;
            EXPECT_EQ(result.out, "") << "nothing on standard output";
        }
    }
}

// A replay rewritten as anyone can rewrite one (its checksum computed afresh)
// is proved for what playing it again shows, never for what its header
// claims: a start no player's game has, a pace the game does not offer, or a
// clock slower than its frames (which slows every enemy that times its moves
// by the clock) is not a run, with its reason; what the file only states
// (its pace, a practice game) stays apart from what is proved; and a file
// past the caps is refused before any work.
TEST_F(Runner, ARewrittenReplayProvesOnlyWhatItsPlayShows) {
    ASSERT_EQ(run("--route tests/route --record '" + dir + "/route.dmreplay'").status, 0);
    ReplayFile route;
    std::string error;
    ASSERT_TRUE(route.decode(readFile(dir + "/route.dmreplay"), error)) << error;
    const size_t frames = route.clockSteps.size();
    ASSERT_GT(frames, 12000u);
    const struct {
        const char* name;
        std::function<void(ReplayFile&)> rewrite;
        int status;         // 2: refused, with the reason on standard error
        const char* reason; // "" for a valid run
        bool finished;
    } cases[] = {
        {"as recorded", [](ReplayFile&) {}, 0, "", true},
        {"a million lives and life", [](ReplayFile& r) { r.startLives = r.startLife = 1000000; }, 1,
         "1000000 lives", false},
        {"four lives", [](ReplayFile& r) { r.startLives = 4; }, 1, "4 lives", false},
        {"no life at the start", [](ReplayFile& r) { r.startLife = 0; }, 1, "0 life", false},
        {"a continued game's start", [](ReplayFile& r) { r.startLives = 2; }, 1, "", false},
        {"every clock step halved",
         [](ReplayFile& r) {
             for (uint32_t& step : r.clockSteps)
                 step /= 2;
         },
         1, "clock runs slower than its frames", false},
        {"the last boss slowed, the time paid back at the end",
         [frames](ReplayFile& r) {
             for (size_t k = frames - 1800; k < frames - 600; ++k)
                 r.clockSteps[k] = 10;
             r.clockSteps.back() += 10000;
         },
         1, "clock runs slower than its frames", false},
        {"a pace the game does not offer", [](ReplayFile& r) { r.speed = 55; }, 1, "pace of 55 %",
         false},
        {"played at half pace", [](ReplayFile& r) { r.speed = 50; }, 0, "", true},
        {"taken over from a replay", [](ReplayFile& r) { r.practice = true; }, 0, "", true},
        {"two to the fortieth numbers drawn", [](ReplayFile& r) { r.randomDraws = 1ull << 40; }, 2,
         "random numbers drawn", false},
        {"numbers drawn just past the cap",
         [](ReplayFile& r) { r.randomDraws = ReplayFile::kMostDraws + 1; }, 2,
         "random numbers drawn", false},
        {"more than a day of frames",
         [](ReplayFile& r) { r.clockSteps.resize(ReplayFile::kMostFrames + 1, 17); }, 2,
         "bad count of frames", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayFile rewritten = route;
        c.rewrite(rewritten);
        writeFile(dir + "/rewritten.dmreplay", rewritten.encode());
        const Result result = run("--verify '" + dir + "/rewritten.dmreplay'");
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        if (c.status == 2) {
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(lines(result.err).size(), 1u) << result.err;
            EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
            continue;
        }
        Json proof;
        ASSERT_TRUE(parseJson(result.out, proof)) << result.out;
        const bool valid = *c.reason == '\0';
        EXPECT_EQ(proof["valid"].boolean, valid) << result.out;
        if (!valid) EXPECT_NE(proof["reason"].text.find(c.reason), std::string::npos) << result.out;
        EXPECT_EQ(proof["proved"]["finished"].boolean, c.finished) << result.out;
        EXPECT_EQ(proof["stated"]["speed"].number, rewritten.speed);
        EXPECT_EQ(proof["stated"]["practice"].boolean, rewritten.practice);
    }

    // A file larger than any replay is refused by its size, before it is read.
    const std::string large = dir + "/large.dmreplay";
    writeFile(large, route.encode());
    ASSERT_EQ(truncate(large.c_str(), static_cast<off_t>(ReplayFile::kLargestFile + 1)), 0);
    const Result result = run("--verify '" + large + "'");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("larger than any replay"), std::string::npos) << result.err;
}
