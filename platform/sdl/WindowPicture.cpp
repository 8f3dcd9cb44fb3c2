/*
 * Draws each finished frame from an off-screen texture to the window and keeps the pause tied to
 * focus. The texture stays the render target between presents; showPicture switches to the window
 * and back. The flag pausedByFocus, shared by the last three platform functions, tells a focus
 * pause from the player's own.
 */
#include "platform/sdl/WindowPicture.h"

#include "platform/Internal.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlState.h"

namespace platform {

bool makeBackBuffer() {
    State& s = state();
    SdlState& sdl = sdlState();
    sdl.backBuffer = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, kScreenWidth, kScreenHeight);
    if (sdl.backBuffer == nullptr) return false;
    SDL_SetTextureBlendMode(sdl.backBuffer, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(sdl.backBuffer, SDL_ScaleModeNearest);
    SDL_SetRenderTarget(s.renderer, sdl.backBuffer);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    return true;
}

void showPicture(SDL_Texture* shown, const SDL_Rect& target) {
    State& s = state();
    SdlState& sdl = sdlState();
    SDL_SetRenderTarget(s.renderer, nullptr);
    SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, shown, nullptr, &target);
    sdl.menu.drawTimer(s.renderer, target);
    sdl.menu.drawWatchBar(s.renderer, target);
    if (s.paused) {
        // Dimmed, with the word in the middle; the back buffer itself is untouched.
        SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
        // Black at alpha 160 leaves 95/255 of the brightness, about 37 %.
        SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 160);
        SDL_RenderFillRect(s.renderer, &target);
        if (sdl.menu.isOpen()) {
            sdl.menu.draw(s.renderer, target);
        } else {
            // For a 640 x 480 target at 0,0 this gives x 160, y 192, 320 x 96, centred both ways.
            const SDL_Rect word{target.x + target.w / 4, target.y + target.h * 2 / 5, target.w / 2,
                                target.h / 5};
            drawLabel("Paused", word);
        }
    }
    SDL_RenderPresent(s.renderer);
    SDL_SetRenderTarget(s.renderer, sdl.backBuffer);
}

void loseFocus() {
    SdlState& sdl = sdlState();
    sdl.focused = false;
    // A pause already in force keeps its flag, so regaining focus does not lift one the player
    // made.
    if (!state().paused) {
        setPaused(true);
        sdl.pausedByFocus = true;
    }
}

void gainFocus() {
    SdlState& sdl = sdlState();
    sdl.focused = true;
    if (sdl.pausedByFocus) setPausedByPlayer(false);
}

// Clearing the flag makes this pause state the player's: a later gainFocus leaves it alone.
void setPausedByPlayer(bool paused) {
    setPaused(paused);
    sdlState().pausedByFocus = false;
}

} // namespace platform

// Kept even with no window yet, since window::open creates the window with the stored title; null
// counts as empty.
void setWindowTitle(const char* title) {
    platform::state().title = title != nullptr ? title : "";
    SDL_Window* window = platform::sdlState().window;
    if (window != nullptr) SDL_SetWindowTitle(window, platform::state().title.c_str());
}
