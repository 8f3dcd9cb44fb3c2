// What the platform's own sources share (never included by game code): the
// shared state, and the start, stop and per-frame steps of the shared parts
// that each back end calls.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/State.h"

// Sound (Audio.cpp): holds every sound where it is, or lets it go on.
void setSoundPaused(bool paused);
// Frames run unseen (a seek, a proof): nothing of the game is heard, and the
// sounds move only by each frame's time (setSoundFrame), as they would have
// moved had the frames been played; an effect over before the frames end is
// never heard, one still going is heard from where it has got to.
void setSoundUnseen(bool unseen);
void setSoundFrame(int milliseconds);
// Every voice silent and every tune to start from its beginning, as when a
// game starts: a replay played from its start begins so, each time.
void silenceSounds();
// The player's volumes as amplitude factors (0 to 1): tunes on the music bus,
// every other sound on the effects bus, on top of each sound's own volume.
void setSoundBuses(float music, float effects);
// Plays the effect whose file name ends so, once, at the music or effects
// bus's level, while the game's own sounds are held (heard with a sound
// device only).
void previewSound(const char* name, bool onMusicBus);

namespace platform {

// Start-up and shutdown of the shared parts (Startup.cpp), once a back end has
// its renderer: picture loading, drawing and text; at the end also the files.
void startServices();
void stopServices();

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
// Text (Text.cpp): a word drawn in white, centred in the area, scaled to fit.
void drawLabel(const char* word, const SDL_Rect& area);

// Clock and chance (Clock.cpp). nowMilliseconds reads the clock a back end
// hands in, less the time held by the pause.
using ClockSource = int64_t (*)();
// The machine's clock: milliseconds since the program started. The clock in
// force until a back end sets another.
int64_t machineMilliseconds();
void setClockSource(ClockSource source);
// The machine's clock slowed to the game's pace (100: the machine's own):
// at pace 50 it moves half a millisecond each millisecond, so that every
// update sees the same clock step as at full pace. The window's clock.
int64_t pacedMilliseconds();
void setClockPace(int percent);
// Forgets the time held so far (a fresh clock for a new run).
void resetClockHold();
// While held, nowMilliseconds stands still, and the time held is left out of
// it for good.
void holdClock(bool held);
void seedGenerator(uint32_t seed);
// Where the generator behind randomInt stands: its seed and the numbers drawn
// since; setting it puts the generator back exactly there.
struct GeneratorState {
    uint32_t seed = 0;
    uint64_t draws = 0;
};
GeneratorState generatorState();
void setGeneratorState(const GeneratorState& state);
// A copy of the C library generator's state (empty where the library gives no
// way to copy it), and putting one back; false if it cannot be.
std::vector<uint8_t> libraryRandomState();
bool setLibraryRandomState(const std::vector<uint8_t>& state);
// The frame clock: while on, nowMilliseconds answers the last reading taken
// (takeClockReading, after each frame shown) or given (setClockReading, by a
// replay) instead of reading the clock each time.
void setFrameClock(bool on);
void takeClockReading();
void setClockReading(int milliseconds);
// The live clock goes on from this reading (a replay's clock handed to the
// player who takes the game over).
void continueClockFrom(int reading);

// A fresh run for the shared parts (State.cpp), as each back end's reset
// between runs in one process needs it: the window open, the clock unheld and
// read afresh each time, the generator seeded so, no game recorded and no
// replay pending.
void resetRun(uint32_t seed);

// The game's parts as it described them (State.cpp): whether a scene code
// starts a segment, and the name of a scene's segment ("2b"), or "title" or
// "ending".
bool isSegmentScene(int scene);
std::string sceneName(int scene);

// Drawing (State.cpp): while off, the renderer is parked, so every drawing
// operation meets no renderer and draws nothing (a replay verified, or run
// unseen up to the frame a watcher seeks).
void setDrawing(bool on);
bool drawingOn();

// Pause (State.cpp): holds the clock and the sound; false lets the game go on.
// The SDL back end also holds the frame and shows the picture dimmed.
void setPaused(bool paused);
bool paused();

// Files (Files.cpp).
void filesStop();

} // namespace platform
