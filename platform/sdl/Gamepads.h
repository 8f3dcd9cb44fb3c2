// Game controllers through SDL's game controller interface, plugged in before
// or during play. They feed the same key state as the keyboard: the d-pad and
// the left stick give Left, Right and Down, the south button and Start give Z,
// the west and east buttons give X; the Back button pauses.
#pragma once

#include <SDL.h>

#include <vector>

class Gamepads {
  public:
    // Handles the controller events; returns true when the event was one.
    bool handle(const SDL_Event& event);
    // Sets to 1 the game's keys held on any pad, or pressed since the last call.
    void addHeldKeys(unsigned char* keys);
    void closeAll();

  private:
    void latch(int button);
    std::vector<SDL_GameController*> pads_;
    bool latched_[256] = {};
};
