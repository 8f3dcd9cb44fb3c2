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
// - a long run unseen (a seek, a run proved) gives the browser a turn every
//   few hundredths of a second, and says on the page how far it has come;
// - a hidden tab pauses the game as a lost focus does;
// - the game ended from the menu leaves a word on the page.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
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

// A run unseen: when the browser last had a turn, when the run began, and the
// progress last said on the page (-1: nothing said).
double lastTurn = 0.0;
double unseenSince = -1.0;
int workSaid = -1;

// The browser gets a turn at least this often, and the page says how far a
// run unseen has come once it lasts longer than a glance.
constexpr double kTurnEvery = 0.040;
constexpr double kSayAfter = 0.300;

// A frame shown: a run unseen before it is over.
void unseenOver() {
    unseenSince = -1.0;
    if (workSaid >= 0) webpage::showWork(nullptr);
    workSaid = -1;
}

// A present waits for the browser's next animation frame and draws there; the
// browser shows the canvas when control returns to it at the next wait.
void showOnAnimationFrame() {
    unseenOver();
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

void unseenFrame(uint64_t frame, uint64_t length, bool proving) {
    const double now = pageNow();
    if (unseenSince < 0.0) {
        unseenSince = now;
        lastTurn = now;
    }
    if (now - lastTurn < kTurnEvery) return;
    if (now - unseenSince >= kSayAfter && length > 0) {
        const int percent = static_cast<int>(std::min<uint64_t>(frame, length) * 100 / length);
        if (percent != workSaid) {
            workSaid = percent;
            char line[80];
            std::snprintf(line, sizeof line, "%s\u2026 %d %%",
                          proving ? "Proving the run" : "Going through the replay", percent);
            webpage::showWork(line);
        }
    }
    // The keys pressed meanwhile wait in SDL's queue for the loop, which
    // treats them as the desktop does while it runs unseen.
    webpage::giveTurn();
    lastTurn = pageNow();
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
