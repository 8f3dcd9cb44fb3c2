// The floor of every comparison: a bare SDL program's window (or headless
// back buffer) made exactly as the game makes its own, without the game.
#pragma once

#include <SDL.h>

#include <vector>

#include "bench/Recorder.h"

namespace bench {

class BareWindow {
  public:
    // Window: the same 640 x 480 resizable window, the same renderer and the
    // same 640 x 480 target back buffer as the game's. Headless: the same
    // software renderer on a 640 x 480 surface. Exits with a message when it
    // cannot be made.
    explicit BareWindow(bool headless);
    ~BareWindow();

    // Shows the back buffer in the window as the game does (clear, copy,
    // present) and draws on into the back buffer.
    void present();

    // Repeats a recorded frame's operations with pictures of the same sizes.
    void replay(const Frame& frame);

  private:
    void toWindow();
    void toBackBuffer();

    bool headless_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* backBuffer_ = nullptr;
    // Pictures to copy from: one that blends (half its pixels transparent, as
    // a sprite with its colour key), one that does not.
    SDL_Texture* keyed_ = nullptr;
    SDL_Texture* plain_ = nullptr;
};

} // namespace bench
