// The web back end's window and frame, in place of platform/sdl/SdlWindow.cpp
// (the rest of the SDL back end, keyboard, key bindings and game controllers,
// serves the web build unchanged). What differs in a browser:
// - the browser owns the frame: each update is shown on the browser's
//   animation frame, and the program hands control back to the browser while
//   it waits (the game's own loop is suspended there and resumed, see
//   tools/web/build.sh for the build that allows it);
// - the canvas stays 640 x 480 and the page scales it with sharp pixels, so
//   the back buffer is copied to it as it is;
// - fullscreen belongs to the page (browsers allow it only inside the key or
//   click event itself);
// - a hidden tab pauses the game as a lost focus does;
// - quitting from the menu ends the game with a word on the page;
// - no video-driver hint and no run-time loading of libraries.
#include <SDL.h>
#include <SDL_image.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <memory>

#include "platform/AudioDevice.h"
#include "platform/DataPath.h"
#include "platform/FramePacer.h"
#include "platform/Internal.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlState.h"
#include "platform/web/WebPage.h"

namespace platform {

SdlState& sdlState() {
    static SdlState instance;
    return instance;
}

} // namespace platform

using platform::sdlState;
using platform::state;

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "duskmarrow: cannot start the game: %s (%s)\n", what, SDL_GetError());
    webpage::showProblem(what);
    SDL_Quit();
    std::exit(1);
}

void loseFocus() {
    platform::State& s = state();
    platform::SdlState& sdl = sdlState();
    sdl.focused = false;
    if (!s.paused) {
        platform::setPaused(true);
        sdl.pausedByFocus = true;
    }
}

void gainFocus() {
    platform::SdlState& sdl = sdlState();
    sdl.focused = true;
    if (sdl.pausedByFocus) platform::setPausedByPlayer(false);
}

void handleEvent(const SDL_Event& event) {
    platform::State& s = state();
    platform::SdlState& sdl = sdlState();
    if (sdl.pads.handle(event)) return;
    switch (event.type) {
    case SDL_QUIT:
        s.closed = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            loseFocus();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_SHOWN:
            gainFocus();
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        // As in the window: a key held down moves through the menu, Escape
        // opens it, and while it is open every key is the menu's.
        if (event.key.repeat) {
            sdl.menu.takesRepeat(event.key.keysym.scancode);
            break;
        }
        if (sdl.menu.takesKey(event.key.keysym.scancode)) break;
        platform::latchKey(event.key.keysym.scancode);
        break;
    default:
        break;
    }
}

// The page's clock in seconds, and a wait that hands control to the browser.
double pageNow() {
    return emscripten_get_now() / 1000.0;
}

void pageSleepUntil(double when) {
    const double left = when - pageNow();
    emscripten_sleep(left > 0 ? static_cast<unsigned>(left * 1000.0) : 0);
}

// Copies the back buffer to the canvas (dimmed, with the word, while paused).
void drawBackBuffer() {
    platform::State& s = state();
    SDL_SetRenderTarget(s.renderer, nullptr);
    const SDL_Rect target{0, 0, platform::kScreenWidth, platform::kScreenHeight};
    SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(s.renderer, sdlState().backBuffer, nullptr, &target);
    if (s.paused) {
        SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 160);
        SDL_RenderFillRect(s.renderer, &target);
        if (sdlState().menu.isOpen()) {
            sdlState().menu.draw(s.renderer, target);
        } else {
            const SDL_Rect word{target.w / 4, target.h * 2 / 5, target.w / 2, target.h / 5};
            platform::drawLabel("Paused", word);
        }
    }
    SDL_RenderPresent(s.renderer);
    SDL_SetRenderTarget(s.renderer, sdlState().backBuffer);
}

// A present waits for the browser's next animation frame and draws there; the
// browser shows the canvas when control returns to it at the next wait.
void showOnAnimationFrame() {
    webpage::waitForAnimationFrame();
    drawBackBuffer();
    webpage::frameShown();
}

void startWindow() {
    platform::State& s = state();
    platform::SdlState& sdl = sdlState();
    datapath::requireGameData();
    // The player's settings (kept in the browser's storage by the page).
    sdl.menu.load();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) fail("the browser gave no canvas");
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_InitSubSystem(SDL_INIT_AUDIO);

    sdl.window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  platform::kScreenWidth, platform::kScreenHeight, 0);
    if (sdl.window == nullptr) fail("the browser gave no canvas");
    s.renderer =
        SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (s.renderer == nullptr) {
        fail("this browser cannot draw with WebGL");
    }
    sdl.backBuffer =
        SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                          platform::kScreenWidth, platform::kScreenHeight);
    if (sdl.backBuffer == nullptr) fail("no back buffer could be made");
    SDL_SetTextureBlendMode(sdl.backBuffer, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(sdl.backBuffer, SDL_ScaleModeNearest);
    SDL_SetRenderTarget(s.renderer, sdl.backBuffer);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);

    // Every present waits for an animation frame, as a present does with vsync;
    // the browser's frame rate is measured by the page.
    FramePacer::Display display;
    display.now = pageNow;
    display.sleepUntil = pageSleepUntil;
    display.present = showOnAnimationFrame;
    sdlState().pacer = std::make_unique<FramePacer>(display, true, webpage::refreshRate());
}

} // namespace

namespace platform {

void setPausedByPlayer(bool paused) {
    setPaused(paused);
    sdlState().pausedByFocus = false;
}

} // namespace platform

void setWindowTitle(const char* title) {
    state().title = title != nullptr ? title : "";
    if (sdlState().window != nullptr) SDL_SetWindowTitle(sdlState().window, state().title.c_str());
}

int platformInit() {
    platform::State& s = state();
    if (s.started) return 0;
    s.closed = false;
    s.paused = false;
    s.titleAsked = false;
    sdlState().focused = true;
    sdlState().pausedByFocus = false;
    // A fresh game after "Back to the title" keeps the canvas it had.
    if (sdlState().window == nullptr) startWindow();
    platform::setClockSource(platform::machineMilliseconds);
    platform::seedGenerator(static_cast<uint32_t>(emscripten_get_now() * 1000.0) ^
                            static_cast<uint32_t>(std::time(nullptr)));
    platform::startServices();
    audioStartDevice();
    sdlState().menu.applyToGame();
    s.started = true;
    webpage::started();
    sdlState().pacer->restart();
    return 0;
}

int processMessages() {
    platform::State& s = state();
    if (!s.started) return s.closed ? -1 : 0;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handleEvent(event);
    if (webpage::hidden()) loseFocus();
    // While paused the frame is held here, shown dimmed at every animation
    // frame, until the game goes on.
    bool waited = false;
    while (!s.closed && s.paused) {
        showOnAnimationFrame();
        while (SDL_PollEvent(&event))
            handleEvent(event);
        if (sdlState().pausedByFocus && !webpage::hidden() && webpage::hasFocus()) gainFocus();
        waited = true;
    }
    if (waited && sdlState().pacer) sdlState().pacer->restart();
    return s.closed ? -1 : 0;
}

void presentFrame() {
    platform::State& s = state();
    if (!s.started) return;
    platform::textFrameDone();
    webpage::serviceSound();
    sdlState().pacer->frameDone();
}

void platformEnd() {
    platform::State& s = state();
    if (!s.started) return;
    platform::SdlState& sdl = sdlState();
    sdl.menu.save();
    sdl.menu.dropFonts();
    platform::setPausedByPlayer(false);
    audioShutdown();
    platform::stopServices();
    std::fill(std::begin(sdl.latched), std::end(sdl.latched), false);
    std::fill(std::begin(sdl.swallowed), std::end(sdl.swallowed), false);
    if (s.titleAsked) {
        // Back to the title: the canvas, its renderer and the pads stay.
        s.started = false;
        return;
    }
    sdl.pads.closeAll();
    sdlState().pacer.reset();
    if (sdl.backBuffer != nullptr) SDL_DestroyTexture(sdl.backBuffer);
    if (s.renderer != nullptr) SDL_DestroyRenderer(s.renderer);
    if (sdl.window != nullptr) SDL_DestroyWindow(sdl.window);
    sdl.backBuffer = nullptr;
    s.renderer = nullptr;
    sdl.window = nullptr;
    IMG_Quit();
    SDL_Quit();
    s.started = false;
    webpage::ended();
}
