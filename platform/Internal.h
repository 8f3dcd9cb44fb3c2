// State shared by the platform's own sources (never included by game code).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/KeyBindings.h"

// Sound (Audio.cpp): holds every sound where it is, or lets it go on.
void setSoundPaused(bool paused);

namespace platform {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

struct State {
    // Set before platformInit.
    bool windowed = true;
    std::string title = "Duskmarrow";

    // Headless back end (see Headless.h).
    bool headless = false;
    bool realClock = false;
    bool headlessKeys[256] = {};
    std::function<void(int)> frameHook;
    int presentedFrames = 0;
    // The clock reading up to which the sound states have been advanced.
    int audioClock = 0;

    // Up between platformInit and platformEnd.
    bool started = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* backBuffer = nullptr;      // windowed: the 640 x 480 render target
    SDL_Surface* headlessSurface = nullptr; // headless: the back buffer itself
    bool closed = false;
    bool focused = true;
    KeyBindings bindings; // read from keys.conf when the window opens
    bool paused = false;
    bool pausedByFocus = false; // paused because the window lost the focus
    // Keys that went down since the keyboard was last read, by scancode.
    bool latched[SDL_NUM_SCANCODES] = {};
};

State& state();

// Pictures and text (Drawing.cpp, Text.cpp): need the renderer.
void drawingStart();
void drawingStop();
// Applies the blend mode, opacity and brightness in force to a text texture
// drawn in the given colour.
void applyDrawState(SDL_Texture* texture, SDL_Color colour);
void textStart();
void textStop();
// Drops cached text that has not been drawn for a while; called once a frame.
void textFrameDone();

// Clock (Clock.cpp).
void clockStart();
void resetFixedClock();
void advanceFixedClock(int sixtiethsOfMillisecond);
void seedGenerator(uint32_t seed);

// Keyboard (Keyboard.cpp): the DirectInput code of an SDL scancode, 0 if none.
int directInputCode(SDL_Scancode scancode);
// Notes a key that went down, so that the next reading sees it held.
void latchKey(SDL_Scancode scancode);

// Pause (Window.cpp): holds the frame, the clock and the sound, and shows the
// picture dimmed with the word "Paused"; false lets the game go on.
void setPaused(bool paused);
bool paused();
// Clock (Clock.cpp): while held, nowMilliseconds stands still, and the time
// held is left out of it for good.
void holdClock(bool held);
// Text (Text.cpp): a word drawn in white, centred in the area, scaled to fit.
void drawLabel(const char* word, const SDL_Rect& area);

// Files (Files.cpp).
void filesStop();

} // namespace platform
