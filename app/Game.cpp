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
    delete new Main(start);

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
