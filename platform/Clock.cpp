// Clock and chance: the millisecond clock, read from the clock the back end
// hands in (the machine's, or the headless fixed clock that moves only with
// the frames) less the time the pause held, and the generator behind randomInt.
#include <chrono>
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
}

} // namespace platform

int nowMilliseconds() {
    const int64_t milliseconds = (held ? heldAt : source()) - heldTotal;
    return static_cast<int>(milliseconds & 0x7FFFFFFF);
}

int randomInt(int max) {
    if (max < 0) return 0;
    // The integer part of r * (max + 1) / 2^32 for a uniform 32-bit r.
    const uint64_t r = static_cast<uint32_t>(generator()());
    return static_cast<int>((r * (static_cast<uint64_t>(max) + 1)) >> 32);
}
