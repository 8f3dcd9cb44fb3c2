// The window's loop, one for the desktop window and the browser's canvas: the
// start of a run and its end, the window's events (keys and pads alike), the
// pause (Escape, a lost focus, a hidden tab) with the menu, the taps dropped,
// each frame shown on the schedule, and what the replay deck is told. What
// differs between the two lives behind WindowBackEnd.h.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <iterator>

#include "platform/AudioDevice.h"
#include "platform/DataPath.h"
#include "platform/FramePacer.h"
#include "platform/Internal.h"
#include "platform/Platform.h"
#include "platform/ReplayDeck.h"
#include "platform/TestSeam.h"
#include "platform/sdl/BoardEntry.h"
#include "platform/sdl/ReplayEntries.h"
#include "platform/sdl/SdlState.h"
#include "platform/sdl/WindowBackEnd.h"
#include "platform/sdl/WindowPicture.h"

namespace platform {

SdlState& sdlState() {
    static SdlState instance;
    return instance;
}

void applyPace(int percent) {
    setClockPace(percent);
    if (sdlState().pacer) sdlState().pacer->setRate(60 * percent / 100);
    ReplayDeck::instance().notePace(percent);
}

} // namespace platform

using platform::sdlState;
using platform::state;

namespace {

// Five seconds of frames for a step back or on while watching, and how far
// past a segment's entry a step back to it still goes to the one before.
constexpr uint64_t kSeekFrames = 300;
constexpr uint64_t kSeekSlack = 30;

// Escape pressed while a seek runs unseen (nothing is drawn then): the menu
// opens once the seek has come to its frame.
bool menuAfterSeek = false;

bool isFullscreenKey(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    return code == SDL_SCANCODE_F11 ||
           ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) &&
            (key.keysym.mod & KMOD_ALT) != 0);
}

// Watching a replay, these keys go through it: Space pauses, the full stop
// steps one frame while paused, Left and Right go five seconds back and on,
// Page Up and Page Down go to the previous and the next segment entered, and
// Enter hands the game to the player at this frame. True when the key was one.
bool watchKey(SDL_Scancode key) {
    ReplayDeck& deck = ReplayDeck::instance();
    platform::SdlState& sdl = sdlState();
    if (!deck.inGame() || !deck.playing() || sdl.menu.isOpen()) return false;
    // A seek on its way (a fraction of a second) takes no other.
    if (deck.seeking()) {
        return key == SDL_SCANCODE_SPACE || key == SDL_SCANCODE_PERIOD ||
               key == SDL_SCANCODE_LEFT || key == SDL_SCANCODE_RIGHT ||
               key == SDL_SCANCODE_PAGEUP || key == SDL_SCANCODE_PAGEDOWN ||
               key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER;
    }
    const uint64_t now = deck.frame();
    switch (key) {
    case SDL_SCANCODE_SPACE:
        platform::setPausedByPlayer(!platform::paused());
        return true;
    case SDL_SCANCODE_PERIOD:
        if (platform::paused()) {
            // One frame on, then paused again.
            deck.seek(now + 1);
            sdl.pauseAfterSeek = true;
            platform::setPausedByPlayer(false);
        }
        return true;
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_PAGEDOWN: {
        if (key == SDL_SCANCODE_LEFT) deck.seek(now > kSeekFrames ? now - kSeekFrames : 0);
        if (key == SDL_SCANCODE_RIGHT) deck.seek(now + kSeekFrames);
        if (key == SDL_SCANCODE_PAGEDOWN) deck.seekNextSplit();
        if (key == SDL_SCANCODE_PAGEUP) {
            // The last segment entered a little before this frame, so that a
            // second press goes a segment further back.
            uint64_t target = 0;
            for (const ReplayDeck::Split& split : deck.run().splits) {
                if (split.frames + kSeekSlack < now) target = split.frames;
            }
            deck.seek(target);
        }
        // A seek made while paused runs, then the replay is paused again.
        if (platform::paused()) {
            sdl.pauseAfterSeek = true;
            platform::setPausedByPlayer(false);
        }
        return true;
    }
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        if (deck.takeOver()) {
            sdl.pauseAfterSeek = false;
            platform::setPausedByPlayer(false);
            // The keys held now are the player's from the next frame on.
            platform::dropLatchedKeys();
        }
        return true;
    default:
        return false;
    }
}

void handleEvent(const SDL_Event& event) {
    platform::State& s = state();
    platform::SdlState& sdl = sdlState();
    // A pad's Back, like Escape, waits for a seek on its way.
    if (event.type == SDL_CONTROLLERBUTTONDOWN &&
        event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK && !sdl.menu.isOpen() &&
        ReplayDeck::instance().seeking()) {
        menuAfterSeek = true;
        return;
    }
    if (sdl.pads.handle(event)) return;
    switch (event.type) {
    case SDL_QUIT:
        s.closed = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            s.closed = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            // Out of sight the game pauses, and goes on when it is back.
            platform::loseFocus();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            platform::gainFocus();
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        // A click, or a tap on a touch screen, on a line of the menu.
        sdl.lastInputTouch = event.button.which == SDL_TOUCH_MOUSEID;
        if (event.button.button == SDL_BUTTON_LEFT && sdl.window != nullptr) {
            int w = 0, h = 0, pw = 0, ph = 0;
            SDL_GetWindowSize(sdl.window, &w, &h);
            SDL_GetWindowSizeInPixels(sdl.window, &pw, &ph);
            if (w > 0 && h > 0)
                sdl.menu.takesPointer(event.button.x * pw / w, event.button.y * ph / h);
        }
        break;
    case SDL_KEYDOWN:
        // A key held down moves through the menu; the game sees only presses.
        sdl.lastInputTouch = false;
        if (event.key.repeat) {
            sdl.menu.takesRepeat(event.key.keysym.scancode);
            break;
        }
        if (isFullscreenKey(event.key) && window::toggleFullscreen()) break;
        if (watchKey(event.key.keysym.scancode)) break;
        if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE && !sdl.menu.isOpen() &&
            ReplayDeck::instance().seeking()) {
            menuAfterSeek = true;
            break;
        }
        // Escape opens the menu; while it is open every key is the menu's.
        if (sdl.menu.takesKey(event.key.keysym.scancode)) break;
        platform::latchKey(event.key.keysym.scancode);
        break;
    default:
        break;
    }
}

void pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handleEvent(event);
    platform::takeTouches();
    // The back end hears when a game starts and ends (the page keeps the
    // screen awake while one is played).
    const bool playing = ReplayDeck::instance().inGame();
    if (playing != sdlState().gamePlaying) {
        sdlState().gamePlaying = playing;
        window::gamePlaying(playing);
    }
}

// Forgets every tap not yet read, from the keyboard and the pads alike.
void dropTaps() {
    platform::dropLatchedKeys();
    sdlState().pads.dropLatched();
}

// F held down, while a replay is watched: four times as fast.
bool fastKeyHeld() {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    return SDL_SCANCODE_F < count && keys[SDL_SCANCODE_F] != 0;
}

} // namespace

int platformInit() {
    platform::State& s = state();
    platform::SdlState& sdl = sdlState();
    if (s.started) return 0;
    s.closed = false;
    s.paused = false;
    s.titleAsked = false;
    sdl.focused = true;
    sdl.pausedByFocus = false;
    sdl.readSincePump = true;
    sdl.pauseAfterSeek = false;
    menuAfterSeek = false;
    dropTaps();
    // A fresh game after "Back to the title" keeps the window it had.
    if (sdl.window == nullptr) {
        datapath::requireGameData();
        sdl.menu.load();
        window::open();
    }
    platform::setClockSource(platform::pacedMilliseconds);
    // Every run differs: the generator is seeded from the clock.
    platform::seedGenerator(window::seed());
    platform::startServices();
    audioStartDevice();
    sdl.menu.applyToGame();
    if (!sdl.replayEntriesAdded) {
        ReplayEntries::add(sdl.menu.menu());
        BoardEntry::add(sdl.menu.menu(), sdl.menu.settings());
        sdl.replayEntriesAdded = true;
    }
    // The clock is read once a frame, and every game is recorded and kept.
    platform::setFrameClock(true);
    ReplayDeck::instance().reset(true);
    s.started = true;
    sdl.pacer->restart();
    return 0;
}

int processMessages() {
    platform::State& s = state();
    if (!s.started) return s.closed ? -1 : 0;
    // A tap between two readings of the keyboard is kept for the next reading;
    // messages pumped with no reading after them (the game pumps them through
    // its wipes without reading the keyboard) drop what they kept, so that a
    // tap during a wipe is not seen afterwards as a fresh press.
    platform::SdlState& sdl = sdlState();
    if (!sdl.readSincePump) dropTaps();
    sdl.readSincePump = false;
    pumpEvents();
    if (window::outOfSight()) platform::loseFocus();
    // While paused the frame is held here, shown dimmed, until the game goes
    // on or the window is closed.
    bool waited = false;
    while (!s.closed && s.paused) {
        window::waitWhilePaused();
        pumpEvents();
        if (sdl.pausedByFocus && window::backInSight()) platform::gainFocus();
        waited = true;
    }
    if (waited) {
        // Taps made while paused are not seen; keys still held are.
        dropTaps();
        if (sdl.pacer) sdl.pacer->resume();
    }
    return ReplayDeck::instance().messagesRead(s.closed);
}

void presentFrame() {
    platform::State& s = state();
    if (!s.started) return;
    // Whether this frame was drawn (not one run unseen).
    const bool drawn = platform::drawingOn();
    platform::textFrameDone();
    window::frameServices();
    platform::SdlState& sdl = sdlState();
    FramePacer& pacer = *sdl.pacer;
    ReplayDeck& deck = ReplayDeck::instance();
    const bool unseen = deck.seeking();
    if (unseen) {
        // Run unseen, as fast as it goes, up to the frame sought.
        sdl.fastFrames = 0;
    } else {
        // A replay is watched four times as fast while F is held: only every
        // fourth frame is shown and waited for.
        const bool fast = deck.playing() && fastKeyHeld();
        int& fastFrames = sdl.fastFrames;
        if (!fast || ++fastFrames % testseam::fastFactor() == 0) pacer.frameDone();
        if (!fast && fastFrames != 0) {
            fastFrames = 0;
            pacer.restart();
        }
    }
    platform::takeClockReading();
    deck.frameShown();
    // The page gives the browser a turn now and then while it runs unseen.
    if (unseen) window::unseenFrame(deck.frame(), deck.length(), deck.proving());
    if (!deck.seeking() && sdl.pauseAfterSeek) {
        sdl.pauseAfterSeek = false;
        pacer.restart();
        if (deck.playing()) platform::setPausedByPlayer(true);
    }
    // Once the frame sought is shown, drawn, the menu opens over it.
    if (menuAfterSeek && drawn && !deck.seeking()) {
        menuAfterSeek = false;
        sdl.menu.takesKey(SDL_SCANCODE_ESCAPE);
    }
}

void platformEnd() {
    platform::State& s = state();
    if (!s.started) return;
    platform::SdlState& sdl = sdlState();
    // The settings are written when the game ends, whichever way it ends.
    sdl.menu.end();
    platform::setPausedByPlayer(false);
    audioShutdown();
    window::soundClosed();
    platform::stopServices();
    std::fill(std::begin(sdl.latched), std::end(sdl.latched), false);
    std::fill(std::begin(sdl.swallowed), std::end(sdl.swallowed), false);
    std::fill(std::begin(sdl.touchHeld), std::end(sdl.touchHeld), false);
    std::fill(std::begin(sdl.touchSwallowed), std::end(sdl.touchSwallowed), false);
    sdl.touches.clear();
    if (sdl.gamePlaying) window::gamePlaying(false);
    sdl.gamePlaying = false;
    if (s.titleAsked) {
        // Back to the title: the window, its renderer and the pads stay for
        // the fresh game. The key or button that chose it may still be held
        // when the fresh title first reads them: as when the menu closes,
        // what is held now counts only once let go.
        int count = 0;
        const Uint8* held = SDL_GetKeyboardState(&count);
        for (int k = 0; k < count && k < SDL_NUM_SCANCODES; ++k)
            sdl.swallowed[k] = held[k] != 0;
        sdl.pads.swallowHeld();
        s.started = false;
        return;
    }
    sdl.pads.closeAll();
    sdl.pacer.reset();
    platform::setDrawing(true);
    window::close();
    if (sdl.backBuffer != nullptr) SDL_DestroyTexture(sdl.backBuffer);
    if (s.renderer != nullptr) SDL_DestroyRenderer(s.renderer);
    if (sdl.window != nullptr) SDL_DestroyWindow(sdl.window);
    sdl.backBuffer = nullptr;
    s.renderer = nullptr;
    sdl.window = nullptr;
    IMG_Quit();
    SDL_Quit();
    s.started = false;
}
