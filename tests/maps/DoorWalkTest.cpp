// A game started from the title walks, in the headless runner, from Stage1a to
// Stage1b through the code-5 door and back again through Stage1b's code-5 door,
// pressing the keys of the routes that the level checker found.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "LevelCheck.h"
#include "support/Files.h"

namespace {

// What the test reads back from a state the runner wrote.
struct Seen {
    int scene = -1;
    std::string stage; // class of the running stage, empty for none
    int stageFrame = -1;
    double x = 0, y = 0;
};

int intAfter(const std::string& text, const std::string& key, size_t from = 0) {
    const size_t at = text.find(key, from);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size());
}

double numberAfter(const std::string& text, const std::string& key) {
    const size_t at = text.find(key);
    return at == std::string::npos ? 0 : std::atof(text.c_str() + at + key.size());
}

Seen readState(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    Seen seen;
    seen.scene = intAfter(json, "\"scene\":");
    const size_t stage = json.find("\"stage\":{\"class\":\"");
    if (stage != std::string::npos) {
        const size_t begin = stage + 18;
        seen.stage = json.substr(begin, json.find('"', begin) - begin);
        seen.stageFrame = intAfter(json, "\"frame\":", stage);
    }
    seen.x = numberAfter(json, "\"player\":{\"x\":");
    seen.y = numberAfter(json, "\"y\":");
    return seen;
}

// A script for the runner, built frame by frame: keys are held from the
// refresh that follows the frame they are listed at.
class Script {
  public:
    void press(int frame, const char* key) { lines_ << frame << " down " << key << "\n"; }
    void release(int frame, const char* key) { lines_ << frame << " up " << key << "\n"; }
    void state(int frame, const std::string& file) { lines_ << frame << " state " << file << "\n"; }
    // Holds the route's keys from the stage frame that follows runner frame
    // `frame` on, one route frame a stage frame; then presses Down. Returns
    // the runner frame after which Down is read.
    int play(int frame, const levelcheck::Route& route) {
        levelcheck::Keys held;
        auto change = [&](int at, bool was, bool now, const char* key) {
            if (now && !was) press(at, key);
            if (!now && was) release(at, key);
        };
        auto hold = [&](int at, const levelcheck::Keys& keys) {
            change(at, held.left, keys.left, "left");
            change(at, held.right, keys.right, "right");
            change(at, held.z, keys.z, "z");
            change(at, held.x, keys.x, "x");
            change(at, held.down, keys.down, "down");
            held = keys;
        };
        for (const levelcheck::Keys& keys : route.frames)
            hold(frame++, keys);
        levelcheck::Keys down;
        down.down = true;
        hold(frame, down);
        hold(frame + 1, levelcheck::Keys());
        return frame;
    }
    std::string text() const { return lines_.str(); }

  private:
    std::ostringstream lines_;
};

class DoorWalk : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testfiles::makeScratchFolder("duskmarrow-doorwalk");
        ASSERT_NE(dir_, "");
    }
    void TearDown() override { EXPECT_TRUE(testfiles::removeFolder(dir_)); }

    // Runs the game from the title with the script plus state dumps in the
    // frames from..to; returns the states by frame.
    std::vector<Seen> run(const Script& script, int from, int to) {
        std::ostringstream text;
        text << script.text();
        for (int f = from; f <= to; ++f)
            text << f << " state " << dir_ << "/s" << f << ".json\n";
        const std::string path = dir_ + "/script.txt";
        std::ofstream(path) << text.str();
        const std::string command = std::string("SDL_AUDIODRIVER=dummy ") + DUSKMARROW_HEADLESS +
                                    " --script " + path + " --frames " + std::to_string(to + 1);
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<Seen> states(to + 1);
        for (int f = from; f <= to; ++f)
            states[f] = readState(dir_ + "/s" + std::to_string(f) + ".json");
        return states;
    }

    // The first frame in from..to after which the stage has run one frame.
    static int firstFrameOf(const std::vector<Seen>& states, const std::string& stage, int from,
                            int to) {
        for (int f = from; f <= to; ++f) {
            if (states[f].stage == stage && states[f].stageFrame == 1) return f;
        }
        return -1;
    }

    levelcheck::Route routeToDoor(const std::string& segment, int start, int code) {
        const levelcheck::Segment& s = *levelcheck::findSegment(segment);
        levelcheck::Options options;
        options.onlyStart = start;
        options.onlyGoal = "door " + std::to_string(code);
        const levelcheck::Report report =
            levelcheck::check(s, levelcheck::readGrid(s.file, s.columns, s.rows), options);
        for (const levelcheck::Goal& goal : report.goals) {
            if (goal.met && goal.start == start && goal.name == "door " + std::to_string(code))
                return goal.route;
        }
        ADD_FAILURE() << "no route to door " << code << " of " << segment;
        return levelcheck::Route();
    }

    std::string dir_;
};

TEST_F(DoorWalk, FromStage1aToStage1bAndBackThroughTheDoors) {
    levelcheck::startServices();
    Script script;
    script.press(10, "z"); // start a game on the title
    script.release(12, "z");
    const int stage1a = firstFrameOf(run(script, 20, 200), "Stage1a", 20, 200);
    ASSERT_GT(stage1a, 0);

    // Two shots stop the beetle that walks towards the start; then the route.
    const int begin = stage1a; // keys listed here are read in the stage's second frame
    script.press(begin, "x");
    script.release(begin + 1, "x");
    script.press(begin + 12, "x");
    script.release(begin + 13, "x");
    const int down1a = script.play(begin + 80, routeToDoor("1a", 0, 5));
    // The frame that reads Down ends the stage after it is shown; the scene
    // code is there from the next frame, the first of the wipe. One run shows
    // that and the wipe into Stage1b: keys listed from then on are read later.
    std::vector<Seen> states = run(script, down1a + 1, down1a + 120);
    EXPECT_EQ(states[down1a + 1].stage, "Stage1a");
    EXPECT_EQ(states[down1a + 2].scene, 4) << "Down in the door of 1a leads to scene 4";

    const int stage1b = firstFrameOf(states, "Stage1b", down1a + 1, down1a + 120);
    ASSERT_GT(stage1b, 0);
    EXPECT_EQ(states[stage1b].x, 416);
    const int down1b = script.play(stage1b, routeToDoor("1b", 0, 5));
    states = run(script, down1b + 1, down1b + 120);
    EXPECT_EQ(states[down1b + 2].scene, 3) << "Down in the way back of 1b leads to scene 3";

    // Back in Stage1a at its far end, facing the door that leads on.
    const int back = firstFrameOf(states, "Stage1a", down1b + 1, down1b + 120);
    ASSERT_GT(back, 0);
    EXPECT_EQ(states[back].scene, 3);
    EXPECT_EQ(states[back].x, 2432);
    EXPECT_EQ(states[back].y, 768);
}

} // namespace
