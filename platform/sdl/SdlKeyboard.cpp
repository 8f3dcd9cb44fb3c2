// Keyboard on SDL: the keys held and tapped, through the player's bindings, and
// the game controllers' buttons, indexed by DirectInput key code.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/Internal.h"
#include "platform/Platform.h"
#include "platform/ReplayDeck.h"
#include "platform/sdl/SdlState.h"

namespace platform {

void latchKey(SDL_Scancode scancode) {
    if (scancode >= 0 && scancode < SDL_NUM_SCANCODES) sdlState().latched[scancode] = true;
}

void dropLatchedKeys() {
    std::fill(std::begin(sdlState().latched), std::end(sdlState().latched), false);
    std::fill(std::begin(sdlState().touchLatched), std::end(sdlState().touchLatched), false);
}

void touchAction(int action, bool down) {
    // Kept for the loop's next look at its events: the page calls in between
    // frames, while the loop waits, when nothing may be acted on yet.
    if (!state().started || action < 0 || action > kTouchMenu) return;
    sdlState().touches.push_back({action, down});
}

void takeTouches() {
    SdlState& s = sdlState();
    std::vector<std::pair<int, bool>> touches;
    touches.swap(s.touches);
    for (const auto& [action, down] : touches) {
        s.lastInputTouch = true;
        takeTouch(action, down);
    }
}

void takeTouch(int action, bool down) {
    SdlState& s = sdlState();
    if (action == kTouchMenu) {
        if (down) s.menu.takesKey(SDL_SCANCODE_ESCAPE);
        return;
    }
    if (!down) {
        s.touchHeld[action] = false;
        s.touchSwallowed[action] = false;
        return;
    }
    s.touchHeld[action] = true;
    // The menu's keys for the same actions: the arrows, Z chooses, X goes
    // back, Down moves down. A touch that closes the menu is swallowed there.
    static const SDL_Scancode kMenuKeys[KeyBindings::kActions] = {
        SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_DOWN};
    if (s.menu.isOpen()) {
        s.menu.takesKey(kMenuKeys[action]);
        return;
    }
    s.touchLatched[action] = true;
}

} // namespace platform

void readKeyboard(unsigned char* buffer) {
    std::memset(buffer, 0, 256);
    if (!platform::state().started) return;
    platform::SdlState& s = platform::sdlState();
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    // A key that went down since the last reading counts as held now, even if
    // it is already up again: a tap between two frames is not lost.
    for (int scancode = 0; scancode < count && scancode < SDL_NUM_SCANCODES; ++scancode) {
        // A key held since the menu closed counts once it is let go.
        if (s.swallowed[scancode]) {
            s.swallowed[scancode] = keys[scancode] != 0;
            continue;
        }
        const bool latched = s.latched[scancode];
        if (keys[scancode] == 0 && !latched) continue;
        const int code = s.bindings.gameCode(static_cast<SDL_Scancode>(scancode));
        if (code != 0) buffer[code] = 1;
    }
    // The touch controls give the actions' own codes, whatever keys are bound.
    static const int kTouchCodes[KeyBindings::kActions] = {KEY_LEFT, KEY_RIGHT, KEY_Z, KEY_X,
                                                           KEY_DOWN};
    for (int a = 0; a < KeyBindings::kActions; ++a) {
        if (!s.touchSwallowed[a] && (s.touchHeld[a] || s.touchLatched[a]))
            buffer[kTouchCodes[a]] = 1;
    }
    platform::dropLatchedKeys();
    s.readSincePump = true;
    s.pads.addHeldKeys(buffer);
    // Recorded, or replaced by a replay's keys.
    ReplayDeck::instance().keysRead(buffer);
}
