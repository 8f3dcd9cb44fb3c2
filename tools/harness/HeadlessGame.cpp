/*
 * Starts the game once per process: a static pointer, set last, keeps the start-up from running
 * twice, and its Main is never deleted.
 */
#include "tools/harness/HeadlessGame.h"

#include "app/Game.h"
#include "app/Main.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"

Main& HeadlessGame::start() {
    static Main* game = nullptr;
    if (game != nullptr) return *game;
    headless::enable();
    platformInit();
    setDrawTarget(-2);
    Game::createServices();
    Main::Start start;
    start.runSceneLoop = false;
    game = new Main(start);
    return *game;
}
