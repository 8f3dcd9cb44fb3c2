#include "app/Game.h"

#include "app/Main.h"
#include "app/Obj.h"
#include "assets/Graphic.h"
#include "assets/Input.h"
#include "assets/Sound.h"
#include "platform/Platform.h"
#include "world/File.h"

Game::Game(const Main::Start& start) {
    setLogOutput(0);
    setWindowMode(1);
    setWindowTitle("Duskmarrow");
    platformInit();
    setDrawTarget(-2);

    createServices();
    // The scene loop runs again when the player leaves the title for a replay
    // or a game to continue, and at the title again after a replay.
    Main::Start next = start;
    for (bool first = true;; first = false) {
        const int asked = nextStart(&next.scene, &next.lives, &next.life);
        if (asked == 0 && !first) break;
        if (asked == 2) obj.services.input->refresh();
        delete new Main(next);
    }

    // Freeing a service only returns its memory; handles go with platformEnd.
    delete obj.services.file;
    delete obj.services.graphic;
    delete obj.services.sound;
    delete obj.services.input;
    platformEnd();
}

void Game::createServices() {
    new File();
    new Graphic();
    new Sound();
    new Input();
}
