// The state only the headless back end has: its back buffer, the fixed clock,
// the keys a script holds, the frames presented and the hook that sees each,
// and how far the sound states have been moved.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>

namespace platform {

struct HeadlessState {
    SDL_Surface* surface = nullptr; // the back buffer itself
    // The fixed clock in sixtieths of a millisecond, so that one frame is
    // exactly 1000 units and 60 frames are exactly 1000 ms.
    int64_t fixedSixtieths = 0;
    bool realClock = false; // the machine's clock instead of the fixed one
    bool keys[256] = {};
    std::function<void(int)> frameHook;
    int presentedFrames = 0;
    // The clock reading up to which the sound states have been advanced.
    int audioClock = 0;
    // Whether drawing is wanted (see headless::setDrawing), so that a run
    // started with drawing off never draws.
    bool drawing = true;

    // A fresh run: the fixed clock at 0 with the sound states there too, no
    // key held, no frame presented. The back buffer, the drawing switch and
    // the frame hook stay as they are.
    void resetRun() {
        fixedSixtieths = 0;
        realClock = false;
        std::fill(std::begin(keys), std::end(keys), false);
        presentedFrames = 0;
        drawing = true;
        audioClock = 0;
    }
};

HeadlessState& headlessState();

// The clock the headless back end hands the platform (HeadlessClock.cpp): the
// fixed clock, or the machine's when asked for.
int64_t headlessMilliseconds();
// Moves the sound states up to the clock's present reading.
void advanceSoundToClock();

} // namespace platform
