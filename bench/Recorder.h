// What the bench sees of a game frame from below the platform: every picture
// copy, fill, target switch and present the platform asks of SDL (the link
// wraps those SDL calls), so that a bare loop can repeat the same pixel work;
// plus the frame clock, the keys and the schedule's counter, which the bench
// drives itself in a window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// One drawing operation of a frame, as the floor loop repeats it.
struct Op {
    enum Kind : uint8_t { Copy, Fill, Clear, ToBackBuffer, ToWindow, Present };
    Kind kind = Copy;
    bool blended = false;   // the texture or fill blends
    bool modulated = false; // colour or alpha modulation is on
    bool flipped = false;
    bool fromBackBuffer = false; // the back buffer shown in the window
    int16_t sourceW = 0, sourceH = 0;
    int16_t x = 0, y = 0, w = 0, h = 0; // target rectangle
    float angle = 0.0f;
};

using Frame = std::vector<Op>;

// Collects operations into the current frame while on.
void setRecording(bool on);
// The frames recorded so far (the last one may still be open).
std::vector<Frame>& recordedFrames();
// Closes the current frame and opens the next.
void endRecordedFrame();

// The name of the SDL renderer the game drew with ("software", "opengl", ...).
std::string rendererName();

// Called right after every real SDL_RenderPresent (window runs).
void setPresentHook(std::function<void()> hook);

// Window runs: the keys the game reads (DirectInput codes, as the headless
// back end takes them) instead of the real keyboard.
void setScriptedKey(int code, bool down);
void setScriptedKeys(bool on);

// Window runs: the game's clock reads frames * 1000 / 60 ms, as the fixed
// clock of the headless back end does, and the frame schedule never waits, so
// that frames run unpaced with the game's time as it is at 60 frames a second.
void setUnpaced(bool on);
void setFrameClock(int64_t frames);

} // namespace bench
