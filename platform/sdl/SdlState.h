// The state only the SDL back end has: the window, the texture the game draws
// into, the focus, the player's key bindings, the game controllers, the keys
// that went down between two readings, and the frame schedule.
#pragma once

#include <SDL.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/FramePacer.h"
#include "platform/KeyBindings.h"
#include "platform/sdl/Gamepads.h"
#include "platform/sdl/MenuHost.h"

namespace platform {

struct SdlState {
    SDL_Window* window = nullptr;
    SDL_Texture* backBuffer = nullptr; // the 640 x 480 render target
    bool focused = true;
    KeyBindings bindings; // the player's keys, from the settings
    Gamepads pads;
    MenuHost menu;                   // with the player's settings, read when the window opens
    bool replayEntriesAdded = false; // the title's replay entries, added to the menu once
    bool pausedByFocus = false;      // paused because the window lost the focus
    // Keys that went down since the keyboard was last read, by scancode, and
    // whether it was read since messages were last pumped.
    bool latched[SDL_NUM_SCANCODES] = {};
    // Keys held when the menu closed: not seen by the game until let go.
    bool swallowed[SDL_NUM_SCANCODES] = {};
    bool readSincePump = true;
    // The page's touch controls, by action (KeyBindings::Action): held now,
    // pressed since the keyboard was last read, and held since the menu
    // closed (not seen by the game until let go).
    bool touchHeld[KeyBindings::kActions] = {};
    bool touchLatched[KeyBindings::kActions] = {};
    bool touchSwallowed[KeyBindings::kActions] = {};
    // Touches not yet taken by the loop: action and down.
    std::vector<std::pair<int, bool>> touches;
    // The player's last input was a touch or a tap (the menu then speaks of
    // taps), not a key or a pad.
    bool lastInputTouch = false;
    // Whether a game was being played when the loop last looked.
    bool gamePlaying = false;
    // When each frame is shown (see FramePacer.h); made when the window opens.
    std::unique_ptr<FramePacer> pacer;
    // The back buffer blown up by a whole factor, for scales that are not
    // whole, and that factor (0: none made).
    SDL_Texture* enlarged = nullptr;
    int enlargedFactor = 0;
    // Frames run fast so far.
    int fastFrames = 0;
    // A seek made while watching paused: paused again once it has run.
    bool pauseAfterSeek = false;
};

SdlState& sdlState();

// Pauses or goes on as the player asks (Escape, a controller's Back button):
// a pause asked for is not lifted when the window gets the focus back.
void setPausedByPlayer(bool paused);

// Keyboard (SdlKeyboard.cpp): notes a key that went down, so that the next
// reading sees it held; forgets the keys (and touches) noted so far.
void latchKey(SDL_Scancode scancode);
void dropLatchedKeys();
// A touch control went down or up: an action of KeyBindings::Action, or
// kTouchMenu (Escape's job). While the menu is open the actions move in it as
// the arrows, Z, X and Down do.
constexpr int kTouchMenu = KeyBindings::kActions;
void touchAction(int action, bool down);
// The touches kept since the loop last looked, taken in order (each as a
// key of the same action would be).
void takeTouches();
void takeTouch(int action, bool down);

// The game's pace in percent (WindowLoop.cpp): the updates a second, the
// clock the game reads, and the pace the replay notes.
void applyPace(int percent);

} // namespace platform
