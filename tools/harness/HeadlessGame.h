// The game on the headless back end for programs that drive stages themselves
// (the tests, the level checker, the bench's headless runs).
#pragma once

class Main;

class HeadlessGame {
  public:
    // Starts the headless platform and all five services, with a Main that
    // does not run its scene loop. Later calls only return that Main.
    static Main& start();
};
