// A game file that reaches for SDL: it must not build.
#include <SDL.h>

int probe() { return SDL_GetTicks() != 0; }
