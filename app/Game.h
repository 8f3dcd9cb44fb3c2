// The application: sets up the platform and the five services, runs the scene
// loop, then frees the services and shuts the platform down.
#pragma once

#include "app/Main.h"

class Game {
  public:
    // The game as a player starts it, at the title; the headless runner, the
    // bot and the tests may start it elsewhere.
    explicit Game(const Main::Start& start = Main::Start());

    // Creates the file, picture, sound and key services; the fifth, Main, is
    // made by whoever runs the scenes.
    static void createServices();
};
