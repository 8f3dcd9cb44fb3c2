// The headless back end's controls: the fixed clock, the keys a script holds,
// the close flag, the frame hook and the back buffer's pixels.
#include "platform/headless/Headless.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "platform/DataPath.h"
#include "platform/Internal.h"
#include "platform/Platform.h"
#include "platform/ReplayDeck.h"
#include "platform/headless/HeadlessState.h"

namespace headless {

namespace {

// Every headless run starts from the same seed unless told otherwise.
constexpr uint32_t kDefaultSeed = 1;

} // namespace

void enable() {
    platform::headlessState().resetRun();
    platform::setClockSource(platform::headlessMilliseconds);
    datapath::takeWorkingDirectoryData();
    platform::resetRun(kDefaultSeed);
}

void setRealClock(bool real) {
    platform::headlessState().realClock = real;
    platform::headlessState().audioClock = nowMilliseconds();
}

void advanceClock(int milliseconds) {
    platform::HeadlessState& h = platform::headlessState();
    if (h.realClock || milliseconds <= 0) return;
    h.fixedSixtieths += milliseconds * 60;
    // The sound states follow the clock.
    if (platform::state().started) platform::advanceSoundToClock();
}

void seedRandom(uint32_t seed) {
    platform::seedGenerator(seed);
}

void setKey(int code, bool down) {
    if (code >= 0 && code < 256) platform::headlessState().keys[code] = down;
}

void releaseAllKeys() {
    bool* keys = platform::headlessState().keys;
    std::fill(keys, keys + 256, false);
}

void closeWindow() {
    platform::state().closed = true;
}

// While drawing is off the renderer is parked (platform::setDrawing).
void setDrawing(bool on) {
    platform::headlessState().drawing = on;
    platform::setDrawing(on);
}

bool drawingNow() {
    return platform::drawingOn();
}

void setFrameHook(std::function<void(int presentedFrames)> hook) {
    platform::headlessState().frameHook = std::move(hook);
}

int presentedFrames() {
    return platform::headlessState().presentedFrames;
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

std::vector<uint32_t> picture() {
    std::vector<uint32_t> pixels;
    SDL_Surface* copy = copyBackBuffer();
    if (copy == nullptr) return pixels;
    pixels.reserve(static_cast<size_t>(copy->w) * copy->h);
    for (int y = 0; y < copy->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(copy->pixels) +
                                                            static_cast<size_t>(y) * copy->pitch);
        for (int x = 0; x < copy->w; ++x)
            pixels.push_back(row[x] & 0xFFFFFF);
    }
    SDL_FreeSurface(copy);
    return pixels;
}

bool saveShot(const std::string& pngPath) {
    SDL_Surface* copy = copyBackBuffer();
    if (copy == nullptr) return false;
    const bool saved = IMG_SavePNG(copy, pngPath.c_str()) == 0;
    SDL_FreeSurface(copy);
    return saved;
}

} // namespace headless
