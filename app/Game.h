// The application: sets up the platform and the five services, runs the scene
// loop, then frees the services and shuts the platform down.
#pragma once

class Game {
  public:
    Game();

    // Creates the file, picture, sound and key services; the fifth, Main, is
    // made by whoever runs the scenes.
    static void createServices();
};
