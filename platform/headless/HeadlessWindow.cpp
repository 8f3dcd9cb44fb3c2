// The headless back end's window and frame: a 640 x 480 surface as the back
// buffer, drawn by SDL's software renderer; no messages but the close a script
// asks for; and presentFrame runs unpaced, moving the fixed clock and the sound
// states one frame on and calling the frame hook.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/AudioDevice.h"
#include "platform/DataPath.h"
#include "platform/Internal.h"
#include "platform/Platform.h"
#include "platform/ReplayDeck.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessState.h"

using platform::headlessState;
using platform::state;

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "duskmarrow: cannot open the game window: %s (%s)\n", what,
                 SDL_GetError());
    SDL_Quit();
    std::exit(1);
}

} // namespace

void setWindowTitle(const char* title) {
    state().title = title != nullptr ? title : "";
}

int platformInit() {
    platform::State& s = state();
    platform::HeadlessState& h = headlessState();
    if (s.started) return 0;
    s.closed = false;
    s.paused = false;
    datapath::takeWorkingDirectoryData();
    platform::setClockSource(platform::headlessMilliseconds);
    h.surface = SDL_CreateRGBSurfaceWithFormat(0, platform::kScreenWidth, platform::kScreenHeight,
                                               32, SDL_PIXELFORMAT_RGB888);
    if (h.surface == nullptr) fail("no back buffer could be made");
    s.renderer = SDL_CreateSoftwareRenderer(h.surface);
    if (s.renderer == nullptr) fail("no software renderer could be started");
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    platform::startServices();
    audioStartSilent();
    s.started = true;
    // Drawing switched off before the run (a replay verified) stays off.
    if (!h.drawing) platform::setDrawing(false);
    h.audioClock = nowMilliseconds();
    return 0;
}

int processMessages() {
    return ReplayDeck::instance().messagesRead(state().closed);
}

void presentFrame() {
    platform::HeadlessState& h = headlessState();
    if (!state().started) return;
    platform::textFrameDone();
    // A ghost played before a new game takes no time of the run: the fixed
    // clock, the frames counted and the script wait for the game itself.
    if (ReplayDeck::instance().makingGhost()) {
        ReplayDeck::instance().frameShown();
        return;
    }
    // No pacing: as fast as it can. The fixed clock moves one frame on, and
    // the sound states move by exactly the same step.
    if (!h.realClock) h.fixedSixtieths += 1000;
    // A replay being played sets the clock to its recorded reading.
    ReplayDeck::instance().frameShown();
    platform::advanceSoundToClock();
    ++h.presentedFrames;
    if (h.frameHook) {
        // Copy: the hook may replace itself.
        std::function<void(int)> hook = h.frameHook;
        hook(h.presentedFrames);
    }
}

void platformEnd() {
    platform::State& s = state();
    platform::HeadlessState& h = headlessState();
    if (!s.started) return;
    platform::setPaused(false);
    audioShutdown();
    platform::stopServices();
    platform::setDrawing(true);
    if (s.renderer != nullptr) SDL_DestroyRenderer(s.renderer);
    if (h.surface != nullptr) SDL_FreeSurface(h.surface);
    s.renderer = nullptr;
    h.surface = nullptr;
    IMG_Quit();
    SDL_Quit();
    s.started = false;
}
