// The state every back end shares with the shared parts of the platform
// (drawing, text, sound, files): the settings made before start-up, whether
// the platform is up, the renderer that draws into the back buffer, and the
// close and pause flags. What only one back end needs lives with it
// (platform/sdl/SdlState.h, platform/headless/HeadlessState.h).
#pragma once

#include <SDL.h>

#include <string>

namespace platform {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

struct State {
    // Set before platformInit.
    bool windowed = true;
    std::string title = "Duskmarrow";

    // Up between platformInit and platformEnd.
    bool started = false;
    // Draws into the 640 x 480 back buffer; null while nothing may be drawn.
    SDL_Renderer* renderer = nullptr;
    // From the moment the window is closed (or a script closes it).
    bool closed = false;
    bool paused = false;
    // The title is showing (its menu has no "Back to the title").
    bool atTitle = false;
    // The player left the game for the title through the menu: the program
    // starts a fresh game once this one has ended.
    bool titleAsked = false;
};

State& state();

} // namespace platform
