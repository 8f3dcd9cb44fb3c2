// route-script OUT SCRIPT_OUT: plays the route from the title to the ending
// picture on the route test's recorded keys (tests/route), as the route test
// does but without its life switch (the route's one hurt then costs a life
// point, no more), and writes:
// - OUT/route.script: the runner script of those keys, frame by frame, that
//   also takes the game's state at the start of every leg and every 600th
//   frame, and the ending picture, into SCRIPT_OUT;
// - into OUT, the same states and picture as this run saw them.
// Run the script with `duskmarrow-headless --seed 1 --script OUT/route.script`
// (any build of the runner) and the files in SCRIPT_OUT must equal those in OUT.
// Exits with 0 once the ending picture was reached after all twenty legs.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Main.h"
#include "app/Obj.h"
#include "platform/headless/Headless.h"
#include "stages/Stage.h"
#include "tools/bot/Route.h"
#include "tools/runner/State.h"

namespace {

constexpr int kFrameLimit = 200000;
constexpr int kStateEvery = 600;

struct Key {
    route::Keys bit;
    const char* name; // as the runner's scripts name it
};
constexpr Key kKeys[] = {{route::LEFT, "left"},
                         {route::RIGHT, "right"},
                         {route::JUMP, "z"},
                         {route::SHOOT, "x"},
                         {route::DOWN, "down"}};

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

class Writer {
  public:
    Writer(std::string out, std::string scriptOut, std::vector<route::Recording> recordings)
        : out_(std::move(out)), scriptOut_(std::move(scriptOut)),
          recordings_(std::move(recordings)) {}

    void onFrame(int frame) {
        if (frame > kFrameLimit) {
            std::fprintf(stderr, "route-script: the route takes more than %d frames\n",
                         kFrameLimit);
            headless::closeWindow();
            return;
        }
        Main& game = *obj.services.main;
        route::Keys want = 0;
        if (obj.currentStage == nullptr) {
            if (stageRunning_) {
                stageRunning_ = false;
                ++legsDone_;
            }
            if (legsDone_ == 0 && game.scene == SCENE_TITLE &&
                ++titleFrames_ == route::kTitlePressFrame) {
                want = route::JUMP;
            }
            if (game.scene == SCENE_ENDING && legsDone_ == static_cast<int>(recordings_.size()) &&
                ++endingFrames_ == 60) {
                takeState(frame, "ending.json");
                headless::saveShot(out_ + "/ending.png");
                script_ += std::to_string(frame) + " shot " + scriptOut_ + "/ending.png\n";
                script_ += std::to_string(frame) + " close\n";
                reachedEnding_ = true;
                headless::closeWindow();
            }
        } else {
            const Stage& stage = *obj.currentStage;
            if (stage.frame == 1) {
                if (++leg_ >= static_cast<int>(recordings_.size())) {
                    std::fprintf(stderr, "route-script: a stage after the last leg\n");
                    headless::closeWindow();
                    return;
                }
                char name[32];
                std::snprintf(name, sizeof name, "leg-%02d.json", leg_ + 1);
                takeState(frame, name);
            }
            stageRunning_ = true;
            const route::Recording& recording = recordings_[leg_];
            if (stage.frame < recording.frames()) want = recording.keys[stage.frame - 1];
        }
        if (frame % kStateEvery == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%06d.json", frame);
            takeState(frame, name);
        }
        for (const Key& key : kKeys) {
            if ((held_ & key.bit) != (want & key.bit)) {
                script_ += std::to_string(frame) + ((want & key.bit) ? " down " : " up ") +
                           key.name + "\n";
            }
        }
        held_ = want;
        route::holdKeys(want);
    }

    bool reachedEnding() const { return reachedEnding_; }
    const std::string& script() const { return script_; }

  private:
    void takeState(int frame, const std::string& name) {
        writeFile(out_ + "/" + name, stateJson(frame));
        script_ += std::to_string(frame) + " state " + scriptOut_ + "/" + name + "\n";
    }

    std::string out_, scriptOut_;
    std::vector<route::Recording> recordings_;
    std::string script_;
    route::Keys held_ = 0;
    int leg_ = -1;
    int legsDone_ = 0;
    int titleFrames_ = 0;
    int endingFrames_ = 0;
    bool stageRunning_ = false;
    bool reachedEnding_ = false;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: route-script OUT SCRIPT_OUT (run from the repository root)\n");
        return 2;
    }
    std::vector<route::Recording> recordings;
    for (size_t i = 0; i < route::legs().size(); ++i) {
        route::Recording recording;
        std::string error;
        if (!route::read(route::fileName("tests/route", static_cast<int>(i)), recording, error)) {
            std::fprintf(stderr, "route-script: %s\n", error.c_str());
            return 1;
        }
        recordings.push_back(recording);
    }
    Writer writer(argv[1], argv[2], recordings);
    headless::enable();
    headless::seedRandom(route::kSeed);
    headless::setFrameHook([&writer](int frame) { writer.onFrame(frame); });
    delete new Game();
    headless::setFrameHook(nullptr);
    if (!writeFile(std::string(argv[1]) + "/route.script", writer.script())) {
        std::fprintf(stderr, "route-script: cannot write %s/route.script\n", argv[1]);
        return 1;
    }
    if (!writer.reachedEnding()) {
        std::fprintf(stderr, "route-script: the route did not reach the ending picture\n");
        return 1;
    }
    return 0;
}
