// The application: sets up the platform and the five services, runs the scene
// loop, then frees the services and shuts the platform down.
#pragma once

class Main;

class Game {
  public:
    Game();

    // Creates the file, picture, sound and key services; the fifth, Main, is
    // made by whoever runs the scenes.
    static void createServices();

    // Starts the headless platform and all five services, with a Main that
    // does not run its scene loop: the set-up of the tests, the tools and the
    // bench, which drive stages themselves. Later calls only return that Main.
    static Main& startHeadless();
};
