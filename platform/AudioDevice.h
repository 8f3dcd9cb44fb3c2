// The sound mixer's side of the platform: the window and frame code starts it,
// stops it and, without a window, moves it along with the fixed clock.
#pragma once

// Opens the audio device and starts the mixer. Headless: opens no device and
// only keeps the sound states. Returns false when no device could be opened;
// the game then runs silently (every sound operation still works on its states).
bool audioInit(bool headless);
// Stops playback, closes the device and frees every loaded sound.
void audioShutdown();
// Headless only: advances every playing voice by this much time. Called by
// presentFrame with the same step it adds to the fixed clock.
void audioAdvance(int milliseconds);
