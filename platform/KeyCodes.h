// The game reads its keys by DirectInput key code; SDL names them by scancode.
#pragma once

#include <SDL.h>

namespace platform {

// The DirectInput code of an SDL scancode, 0 if none.
int directInputCode(SDL_Scancode scancode);

} // namespace platform
