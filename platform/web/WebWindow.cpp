// The browser's canvas, what it does its own way (see
// platform/sdl/WindowBackEnd.h; the loop itself is the desktop's):
// - the browser owns the frame: each update is shown on the browser's
//   animation frame, and the program hands control back to the browser while
//   it waits (the game's own loop is suspended there and resumed, see
//   platform/web/CMakeLists.txt for the build that allows it);
// - the picture is drawn by SDL's software renderer inside the program and
//   reaches the canvas as one picture a frame (a 2D canvas: no WebGL needed),
//   which the page scales with sharp pixels;
// - fullscreen belongs to the page (browsers allow it only inside the key or
//   click event itself);
// - a hidden tab pauses the game as a lost focus does;
// - the game ended from the menu leaves a word on the page.
#include <SDL.h>
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/FramePacer.h"
#include "platform/Internal.h"
#include "platform/Platform.h"
#include "platform/Settings.h"
#include "platform/sdl/SdlState.h"
#include "platform/sdl/WindowBackEnd.h"
#include "platform/sdl/WindowPicture.h"
#include "platform/web/WebPage.h"

using platform::sdlState;
using platform::state;

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "duskmarrow: cannot start the game: %s (%s)\n", what, SDL_GetError());
    webpage::showProblem(what);
    SDL_Quit();
    std::exit(1);
}

// The page's clock in seconds, and a wait that hands control to the browser.
double pageNow() {
    return emscripten_get_now() / 1000.0;
}

void pageSleepUntil(double when) {
    const double left = when - pageNow();
    emscripten_sleep(left > 0 ? static_cast<unsigned>(left * 1000.0) : 0);
}

// Copies the back buffer to the canvas (dimmed, with the menu or the word,
// while paused).
void drawBackBuffer() {
    const SDL_Rect target{0, 0, platform::kScreenWidth, platform::kScreenHeight};
    platform::showPicture(sdlState().backBuffer, target);
}

// A present waits for the browser's next animation frame and draws there; the
// browser shows the canvas when control returns to it at the next wait.
void showOnAnimationFrame() {
    webpage::waitForAnimationFrame();
    drawBackBuffer();
    webpage::frameShown();
}

} // namespace

namespace window {

void open() {
    platform::State& s = state();
    platform::SdlState& sdl = sdlState();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) fail("the browser gave no canvas");
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    sdl.window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  platform::kScreenWidth, platform::kScreenHeight, 0);
    if (sdl.window == nullptr) fail("the browser gave no canvas");
    // Drawn in software into the back buffer, then shown on the canvas as one
    // picture: one upload a frame however many sprites the game draws.
    s.renderer =
        SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (s.renderer == nullptr) fail("the canvas cannot be drawn on");
    if (!platform::makeBackBuffer()) fail("no back buffer could be made");
    // The page's touch controls have a size among the options.
    sdl.menu.menu().offerTouchSize(true);

    // Every present waits for an animation frame, as a present does with vsync;
    // the browser's frame rate is measured by the page.
    FramePacer::Display display;
    display.now = pageNow;
    display.sleepUntil = pageSleepUntil;
    display.present = showOnAnimationFrame;
    sdl.pacer = std::make_unique<FramePacer>(display, true, webpage::refreshRate());
    // The first frame is coming: the page drops its loading bar.
    webpage::started();
}

bool outOfSight() {
    return webpage::hidden();
}

bool backInSight() {
    return !webpage::hidden() && webpage::hasFocus();
}

void waitWhilePaused() {
    showOnAnimationFrame();
}

bool toggleFullscreen() {
    // The page switches it in the key's own event.
    return true;
}

void frameServices() {
    webpage::serviceSound();
}

void settingsApplied(const Settings& settings) {
    webpage::setTouchSize(Settings::touchSizeName(settings.touchSize));
}

void gamePlaying(bool playing) {
    webpage::gamePlaying(playing);
}

void soundClosed() {
    webpage::forgetSound();
}

uint32_t seed() {
    return static_cast<uint32_t>(emscripten_get_now() * 1000.0) ^
           static_cast<uint32_t>(std::time(nullptr));
}

void close() {
    webpage::ended();
}

} // namespace window
