// Clock and chance: the millisecond clock, read from the clock the back end
// hands in (the machine's, or the headless fixed clock that moves only with
// the frames) less the time the pause held, and the generator behind randomInt.
// The clock may also be read once a frame (the window does): every reading
// until the next frame is shown is then the same, so a replay need keep only
// one reading a frame.
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <random>

#include "platform/Internal.h"
#include "platform/Platform.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

const SteadyClock::time_point processStart = SteadyClock::now();

platform::ClockSource source = platform::machineMilliseconds;

// Time held while the game was paused, left out of nowMilliseconds; and the
// reading it stands at while held.
int64_t heldTotal = 0;
bool held = false;
int64_t heldAt = 0;

std::mt19937& generator() {
    static std::mt19937 instance;
    return instance;
}
uint32_t generatorSeed = std::mt19937::default_seed;
uint64_t generatorDraws = 0;

// The reading of the frame clock, and whether nowMilliseconds answers it.
bool frameClock = false;
int frameReading = 0;

int liveReading() {
    const int64_t milliseconds = (held ? heldAt : source()) - heldTotal;
    return static_cast<int>(milliseconds & 0x7FFFFFFF);
}

} // namespace

namespace platform {

int64_t machineMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - processStart)
        .count();
}

void setClockSource(ClockSource clock) {
    source = clock;
}

void resetClockHold() {
    heldTotal = 0;
    held = false;
}

void holdClock(bool hold) {
    if (hold == held) return;
    held = hold;
    if (hold) {
        heldAt = source();
    } else {
        heldTotal += source() - heldAt;
    }
}

void seedGenerator(uint32_t seed) {
    generator().seed(seed);
    generatorSeed = seed;
    generatorDraws = 0;
}

GeneratorState generatorState() {
    return {generatorSeed, generatorDraws};
}

void setGeneratorState(const GeneratorState& state) {
    seedGenerator(state.seed);
    generator().discard(state.draws);
    generatorDraws = state.draws;
}

void setFrameClock(bool on) {
    frameClock = on;
    frameReading = liveReading();
}

void takeClockReading() {
    frameReading = liveReading();
}

void setClockReading(int milliseconds) {
    frameReading = milliseconds & 0x7FFFFFFF;
}

// The C library's generator (rand) keeps its state in an array that initstate
// and setstate swap in and out; swapped out, the array holds the whole state,
// its position included. The game never seeds it, so a replay carries a copy.
#if defined(__GLIBC__)
namespace {
constexpr size_t kLibraryStateSize = 128;
char scratchState[kLibraryStateSize];
char restoredState[kLibraryStateSize];
} // namespace

std::vector<uint8_t> libraryRandomState() {
    char* current = initstate(1, scratchState, kLibraryStateSize);
    std::vector<uint8_t> copy(current, current + kLibraryStateSize);
    setstate(current);
    return copy;
}

bool setLibraryRandomState(const std::vector<uint8_t>& state) {
    if (state.size() != kLibraryStateSize) return false;
    // Swap the scratch state in first, so that the restored array is not the
    // one in use when setstate stores the position of the array it leaves.
    initstate(1, scratchState, kLibraryStateSize);
    std::memcpy(restoredState, state.data(), kLibraryStateSize);
    setstate(restoredState);
    return true;
}
#else
std::vector<uint8_t> libraryRandomState() {
    return {};
}

bool setLibraryRandomState(const std::vector<uint8_t>& state) {
    return state.empty();
}
#endif

} // namespace platform

int nowMilliseconds() {
    return frameClock ? frameReading : liveReading();
}

int randomInt(int max) {
    if (max < 0) return 0;
    // The integer part of r * (max + 1) / 2^32 for a uniform 32-bit r.
    const uint64_t r = static_cast<uint32_t>(generator()());
    ++generatorDraws;
    return static_cast<int>((r * (static_cast<uint64_t>(max) + 1)) >> 32);
}
