// Game controllers through SDL's game controller interface, plugged in before
// or during play. They feed the same key state as the keyboard: the left stick
// gives Left, Right and Down, and each of the five actions has a button (the
// d-pad, A and X unless the player has bound others); Start also jumps and B
// also shoots while no action has them. The Back button opens the menu.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/Settings.h"

class Gamepads {
  public:
    // Handles the controller events; returns true when the event was one.
    // While the menu is open a button goes to it instead of the game.
    bool handle(const SDL_Event& event);
    // Sets to 1 the game's keys held on any pad, or pressed since the last call.
    void addHeldKeys(unsigned char* keys);
    void closeAll();
    // The buttons of the five actions, in the order of Settings::Action.
    void setButtons(const SDL_GameControllerButton (&buttons)[Settings::kActions]);
    // Forgets the presses not yet read (when the menu closes, so that the
    // button that closed it is not taken for a press in the game).
    void dropLatched();
    // Forgets the presses not yet read, and keeps the buttons held now from
    // the game until they are let go (when the menu closes).
    void swallowHeld();

  private:
    int keyOfButton(int button) const;
    void latch(int button);
    std::vector<SDL_GameController*> pads_;
    SDL_GameControllerButton buttons_[Settings::kActions] = {
        SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A,
        SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_DPAD_DOWN};
    bool latched_[256] = {};
    bool swallowed_[SDL_CONTROLLER_BUTTON_MAX] = {};
};
