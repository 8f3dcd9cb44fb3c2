/*
 * Runs the game in a window for the bench: startGame sets up platform and game, startScript hands
 * keys, clock and present hook to the recorder, and closeGame queues a quit event.
 */
#include "bench/BackEnd.h"

#include <SDL.h>

#include "app/Game.h"
#include "app/Main.h"
#include "bench/Recorder.h"
#include "platform/Platform.h"

namespace bench {

bool headlessBackEnd() {
    return false;
}

Main& startGame() {
    setWindowMode(1);
    setWindowTitle("Duskmarrow");
    platformInit();
    setDrawTarget(-2);
    Game::createServices();
    Main::Start start;
    start.runSceneLoop = false;
    return *new Main(start);
}

void startScript(std::function<void()> frameDone) {
    setScriptedKeys(true);
    setUnpaced(true);
    // The game's clock stands at 0 until frameSeen moves it on.
    setFrameClock(0);
    setPresentHook(std::move(frameDone));
}

void frameSeen(int frames) {
    setFrameClock(frames);
}

void scriptedKey(int code, bool down) {
    setScriptedKey(code, down);
}

void closeGame() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void stopScript() {
    setPresentHook({});
}

} // namespace bench
