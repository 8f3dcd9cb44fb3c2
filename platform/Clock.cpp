// Clock and chance: the millisecond clock (the machine's, or the headless fixed
// clock that moves only with the frames) and the generator behind randomInt.
#include <SDL.h>

#include <chrono>
#include <ctime>
#include <random>

#include "platform/Internal.h"
#include "platform/Platform.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

const SteadyClock::time_point processStart = SteadyClock::now();

// The fixed clock counts sixtieths of a millisecond, so that one frame is
// exactly 1000 units and 60 frames are exactly 1000 ms.
int64_t fixedSixtieths = 0;

// Time held while the game was paused, left out of nowMilliseconds; and the
// reading it stands at while held.
int64_t heldTotal = 0;
bool held = false;
int64_t heldAt = 0;

// The clock before any time held is taken out.
int64_t rawMilliseconds() {
    if (platform::state().headless && !platform::state().realClock) return fixedSixtieths / 60;
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - processStart)
        .count();
}

std::mt19937& generator() {
    static std::mt19937 instance;
    return instance;
}

} // namespace

namespace platform {

void clockStart() {
    // The windowed game seeds from the clock so every run differs; headless
    // runs keep the seed they were given.
    if (!state().headless) {
        seedGenerator(static_cast<uint32_t>(SDL_GetPerformanceCounter() ^
                                            static_cast<uint64_t>(time(nullptr))));
    }
}

void resetFixedClock() {
    fixedSixtieths = 0;
    heldTotal = 0;
    held = false;
}

void holdClock(bool hold) {
    if (hold == held) return;
    held = hold;
    if (hold) {
        heldAt = rawMilliseconds();
    } else {
        heldTotal += rawMilliseconds() - heldAt;
    }
}

void advanceFixedClock(int sixtiethsOfMillisecond) {
    fixedSixtieths += sixtiethsOfMillisecond;
}

void seedGenerator(uint32_t seed) {
    generator().seed(seed);
}

} // namespace platform

int nowMilliseconds() {
    const int64_t milliseconds = (held ? heldAt : rawMilliseconds()) - heldTotal;
    return static_cast<int>(milliseconds & 0x7FFFFFFF);
}

int randomInt(int max) {
    if (max < 0) return 0;
    // The integer part of r * (max + 1) / 2^32 for a uniform 32-bit r.
    const uint64_t r = static_cast<uint32_t>(generator()());
    return static_cast<int>((r * (static_cast<uint64_t>(max) + 1)) >> 32);
}
