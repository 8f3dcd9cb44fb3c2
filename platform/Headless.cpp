// The headless back end's controls: the fixed clock, the keys a script holds,
// the close flag, the frame hook and the back buffer's pixels.
#include "platform/Headless.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "platform/AudioDevice.h"
#include "platform/Internal.h"
#include "platform/Platform.h"

namespace headless {

namespace {

// Every headless run starts from the same seed unless told otherwise.
constexpr uint32_t kDefaultSeed = 1;

} // namespace

void enable() {
    platform::State& s = platform::state();
    s.headless = true;
    s.realClock = false;
    s.closed = false;
    s.presentedFrames = 0;
    std::fill(std::begin(s.headlessKeys), std::end(s.headlessKeys), false);
    platform::resetFixedClock();
    s.audioClock = 0;
    platform::seedGenerator(kDefaultSeed);
}

bool enabled() {
    return platform::state().headless;
}

void setRealClock(bool real) {
    platform::state().realClock = real;
    platform::state().audioClock = nowMilliseconds();
}

void advanceClock(int milliseconds) {
    platform::State& s = platform::state();
    if (s.realClock || milliseconds <= 0) return;
    platform::advanceFixedClock(milliseconds * 60);
    // The sound states follow the clock.
    if (s.started) {
        const int now = nowMilliseconds();
        audioAdvance(now - s.audioClock);
        s.audioClock = now;
    }
}

void seedRandom(uint32_t seed) {
    platform::seedGenerator(seed);
}

void setKey(int code, bool down) {
    if (code >= 0 && code < 256) platform::state().headlessKeys[code] = down;
}

void releaseAllKeys() {
    bool* keys = platform::state().headlessKeys;
    std::fill(keys, keys + 256, false);
}

void closeWindow() {
    platform::state().closed = true;
}

namespace {

// The renderer while drawing is off: every drawing operation then meets no
// renderer and draws nothing.
SDL_Renderer* parkedRenderer = nullptr;

} // namespace

void setDrawing(bool on) {
    platform::State& s = platform::state();
    if (!on && s.renderer != nullptr) {
        parkedRenderer = s.renderer;
        s.renderer = nullptr;
    } else if (on && parkedRenderer != nullptr) {
        s.renderer = parkedRenderer;
        parkedRenderer = nullptr;
    }
}

void setFrameHook(std::function<void(int presentedFrames)> hook) {
    platform::state().frameHook = std::move(hook);
}

int presentedFrames() {
    return platform::state().presentedFrames;
}

namespace {

// The back buffer as a surface the caller frees: the headless surface itself is
// shared, so pixels are read through the renderer into a copy.
SDL_Surface* copyBackBuffer() {
    platform::State& s = platform::state();
    if (s.renderer == nullptr) return nullptr;
    SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(
        0, platform::kScreenWidth, platform::kScreenHeight, 32, SDL_PIXELFORMAT_RGB888);
    if (copy == nullptr) return nullptr;
    if (SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_RGB888, copy->pixels,
                             copy->pitch) != 0) {
        SDL_FreeSurface(copy);
        return nullptr;
    }
    return copy;
}

} // namespace

uint32_t pixel(int x, int y) {
    platform::State& s = platform::state();
    if (s.renderer == nullptr || x < 0 || y < 0 || x >= platform::kScreenWidth ||
        y >= platform::kScreenHeight) {
        return 0;
    }
    SDL_Rect one{x, y, 1, 1};
    uint32_t value = 0;
    SDL_RenderReadPixels(s.renderer, &one, SDL_PIXELFORMAT_RGB888, &value, 4);
    return value & 0xFFFFFF;
}

bool saveShot(const std::string& pngPath) {
    SDL_Surface* copy = copyBackBuffer();
    if (copy == nullptr) return false;
    const bool saved = IMG_SavePNG(copy, pngPath.c_str()) == 0;
    SDL_FreeSurface(copy);
    return saved;
}

} // namespace headless
