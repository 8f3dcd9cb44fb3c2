// The shared platform state, the settings that only note what the game asks
// for, and the pause, which every back end holds the same way.
#include "platform/State.h"

#include "platform/Internal.h"
#include "platform/Platform.h"
#include "platform/ReplayDeck.h"

#include <algorithm>

namespace platform {

State& state() {
    // Never destroyed: see State.h.
    static State& instance = *new State;
    return instance;
}

void resetRun(uint32_t seed) {
    state().closed = false;
    resetClockHold();
    seedGenerator(seed);
    setFrameClock(false);
    ReplayDeck::instance().reset(false);
}

void setPaused(bool paused) {
    State& s = state();
    if (paused == s.paused) return;
    s.paused = paused;
    holdClock(paused);
    setSoundPaused(paused);
}

bool paused() {
    return state().paused;
}

void setDrawing(bool on) {
    State& s = state();
    if (!on && s.renderer != nullptr) {
        s.parkedRenderer = s.renderer;
        s.renderer = nullptr;
    } else if (on && s.parkedRenderer != nullptr) {
        s.renderer = s.parkedRenderer;
        s.parkedRenderer = nullptr;
    }
}

bool drawingOn() {
    return state().parkedRenderer == nullptr;
}

} // namespace platform

void setLogOutput(int) {
    // The game writes no log file; problems go to standard error.
}

void setWindowMode(int windowed) {
    platform::state().windowed = windowed != 0;
}

void setTitleShown(int shown) {
    platform::state().atTitle = shown != 0;
}

int backToTitleAsked() {
    return platform::state().titleAsked ? 1 : 0;
}

void setDrawTarget(int) {
    // Every draw goes to the back buffer, which is the only target there is.
}

void describeGame(int titleScene, int endingScene, const SegmentScene* scenes, int sceneCount,
                  const char* const* mapFiles, int mapFileCount) {
    platform::GameDescription& game = platform::state().game;
    game = platform::GameDescription();
    game.titleScene = titleScene;
    game.endingScene = endingScene;
    for (int i = 0; i < sceneCount; ++i) {
        game.segmentScenes.emplace_back(scenes[i].scene, scenes[i].segment);
        if (std::find(game.segments.begin(), game.segments.end(), scenes[i].segment) ==
            game.segments.end())
            game.segments.emplace_back(scenes[i].segment);
    }
    for (int i = 0; i < mapFileCount; ++i)
        game.mapFiles.emplace_back(mapFiles[i]);
}

namespace platform {

bool isSegmentScene(int scene) {
    for (const auto& known : state().game.segmentScenes) {
        if (known.first == scene) return true;
    }
    return false;
}

std::string sceneName(int scene) {
    const GameDescription& game = state().game;
    for (const auto& known : game.segmentScenes) {
        if (known.first == scene) return known.second;
    }
    return scene == game.endingScene ? "ending" : "title";
}

} // namespace platform
