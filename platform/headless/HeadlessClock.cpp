// The headless back end's clock: fixed by default, moved only by the frames
// presented (and by tests), so that a run is the same on any machine; or the
// machine's own for tools that measure time. The sound states follow it.
#include "platform/AudioDevice.h"
#include "platform/Internal.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessState.h"

namespace platform {

HeadlessState& headlessState() {
    static HeadlessState instance;
    return instance;
}

int64_t headlessMilliseconds() {
    const HeadlessState& h = headlessState();
    if (h.realClock) return machineMilliseconds();
    return h.fixedSixtieths / 60;
}

void advanceSoundToClock() {
    HeadlessState& h = headlessState();
    const int now = nowMilliseconds();
    audioAdvance(now - h.audioClock);
    h.audioClock = now;
}

} // namespace platform
