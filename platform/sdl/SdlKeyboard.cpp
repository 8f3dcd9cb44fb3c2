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
    platform::dropLatchedKeys();
    s.readSincePump = true;
    s.pads.addHeldKeys(buffer);
    // Recorded, or replaced by a replay's keys.
    ReplayDeck::instance().keysRead(buffer);
}
