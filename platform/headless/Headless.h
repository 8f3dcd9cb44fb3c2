// The headless back end (linked in place of the SDL one): the same platform
// operations with no window and no audio output. Pictures are rendered in
// software into the same 640 x 480 back buffer, sound states are kept (and
// advance with the clock), and the clock is fixed by default: every
// presentFrame advances nowMilliseconds so that 60 frames are exactly 1000 ms.
// Used by the headless runner, the bot, the bench's headless runs, the fuzz
// targets and the tests. These are its controls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace headless {

// Call before platformInit. The headless back end's one reset: call it again
// between runs in one process (tests) for a fresh run: the clock, keys,
// close flag and frame count, the seed, and no replay recorded or pending.
void enable();

// Fixed clock (default) or the machine's real clock.
void setRealClock(bool real);
// Moves the fixed clock forward without presenting a frame (tests).
void advanceClock(int milliseconds);
// Seeds the generator behind randomInt.
void seedRandom(uint32_t seed);

// Keyboard state returned by the next readKeyboard calls (DirectInput codes).
void setKey(int code, bool down);
void releaseAllKeys();
// From now on processMessages returns -1, as when the window is closed.
void closeWindow();

// Turns drawing off or back on. While it is off, pictures, boxes and text draw
// nothing and the back buffer keeps what it showed; the game runs as before.
// For copies of the game that only need its rules (the bot's search). Turn it
// back on before platformEnd.
void setDrawing(bool on);
// Whether frames are drawn now (off as set, or while a watched replay runs
// unseen to the frame sought).
bool drawingNow();

// Called right after every presentFrame with the number of frames presented so
// far (1 for the first). Runners and tests read state, take shots and queue
// input here. An empty function removes the hook.
void setFrameHook(std::function<void(int presentedFrames)> hook);
int presentedFrames();

// The back buffer: 0xRRGGBB of one pixel, of the whole picture (row by row,
// empty when there is none), and a PNG of it.
uint32_t pixel(int x, int y);
std::vector<uint32_t> picture();
bool saveShot(const std::string& pngPath);

} // namespace headless
