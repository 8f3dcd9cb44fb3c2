// The sound mixer's side of the platform: each back end starts it its own way
// and stops it; without a device the headless back end moves it along with the
// fixed clock.
#pragma once

// Opens the audio device and starts the mixer on it (the SDL back end).
// Returns false when no device could be opened; the game then runs silently,
// the voices moved by the real clock (every sound operation still works on
// their states).
bool audioStartDevice();
// Starts the mixer without a device (the headless back end): the sound states
// move only with audioAdvance.
void audioStartSilent();
// Stops playback, closes the device and frees every loaded sound.
void audioShutdown();
// Without a device only: advances every playing voice by this much time.
// Called by the headless presentFrame with the same step it adds to the fixed
// clock.
void audioAdvance(int milliseconds);
