// What the desktop window and the browser's canvas do alike (WindowPicture.cpp):
// make the back buffer, show it, dimmed with the menu or the word while
// paused, and pause when the player looks away.
#pragma once

#include <SDL.h>

namespace platform {

// The 640 x 480 texture the game draws into, made the render target and
// cleared to black; false when it could not be made.
bool makeBackBuffer();
// Shows `shown` (the back buffer, or a copy of it enlarged) in the target area
// of the window, black around it; while paused, dimmed, with the menu or the
// word "Paused" over it. Then presents, and drawing goes to the back buffer
// again.
void showPicture(SDL_Texture* shown, const SDL_Rect& target);
// The window lost the player's eye (the focus, or it was hidden): the game
// pauses, and goes on by itself when it is back, unless the player paused it.
void loseFocus();
void gainFocus();

} // namespace platform
