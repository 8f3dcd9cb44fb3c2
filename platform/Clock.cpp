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

#include "platform/GlibcRandom.h"
#include "platform/Internal.h"
#include "platform/Platform.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

const SteadyClock::time_point processStart = SteadyClock::now();

platform::ClockState& clockState() {
    return platform::state().clock;
}

int64_t sourceReading() {
    const platform::ClockState& c = clockState();
    return c.source != nullptr ? c.source() : platform::machineMilliseconds();
}

int liveReading() {
    const platform::ClockState& c = clockState();
    const int64_t milliseconds = (c.held ? c.heldAt : sourceReading()) - c.heldTotal;
    return static_cast<int>(milliseconds & 0x7FFFFFFF);
}

} // namespace

namespace platform {

int64_t machineMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - processStart)
        .count();
}

int64_t pacedMilliseconds() {
    const ClockState& c = clockState();
    return c.paceReading + (machineMilliseconds() - c.paceSince) * c.pace / 100;
}

void setClockPace(int percent) {
    ClockState& c = clockState();
    if (percent == c.pace) return;
    // The paced clock goes on from where it stands, at the new rate.
    const int64_t now = pacedMilliseconds();
    c.paceSince = machineMilliseconds();
    c.paceReading = now;
    c.pace = percent;
}

void setClockSource(ClockSource source) {
    clockState().source = source;
}

void resetClockHold() {
    clockState().heldTotal = 0;
    clockState().held = false;
}

void holdClock(bool hold) {
    ClockState& c = clockState();
    if (hold == c.held) return;
    c.held = hold;
    if (hold) {
        c.heldAt = sourceReading();
    } else {
        c.heldTotal += sourceReading() - c.heldAt;
    }
}

void continueClockFrom(int reading) {
    ClockState& c = clockState();
    const int64_t now = c.held ? c.heldAt : sourceReading();
    c.heldTotal = now - reading;
    c.frameReading = reading;
}

void seedGenerator(uint32_t seed) {
    ClockState& c = clockState();
    c.generator.seed(seed);
    c.generatorSeed = seed;
    c.generatorDraws = 0;
}

GeneratorState generatorState() {
    return {clockState().generatorSeed, clockState().generatorDraws};
}

void setGeneratorState(const GeneratorState& state) {
    seedGenerator(state.seed);
    clockState().generator.discard(state.draws);
    clockState().generatorDraws = state.draws;
}

void setFrameClock(bool on) {
    clockState().frameClock = on;
    clockState().frameReading = liveReading();
}

void takeClockReading() {
    clockState().frameReading = liveReading();
}

void setClockReading(int milliseconds) {
    clockState().frameReading = milliseconds & 0x7FFFFFFF;
}

std::vector<uint8_t> libraryRandomState() {
    return libraryRandom().state();
}

bool setLibraryRandomState(const std::vector<uint8_t>& state) {
    return libraryRandom().setState(state);
}

} // namespace platform

int nowMilliseconds() {
    return clockState().frameClock ? clockState().frameReading : liveReading();
}

int randomInt(int max) {
    if (max < 0) return 0;
    // The integer part of r * (max + 1) / 2^32 for a uniform 32-bit r.
    const uint64_t r = static_cast<uint32_t>(clockState().generator());
    ++clockState().generatorDraws;
    return static_cast<int>((r * (static_cast<uint64_t>(max) + 1)) >> 32);
}
