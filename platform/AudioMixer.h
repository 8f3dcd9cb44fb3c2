// The mixer behind the sound operations, open to tests and tools: the volume
// scale, and the function that fills the audio device's buffer, so that the
// exact output can be examined without a device.
#pragma once

namespace audiomix {

// Frames per second of the mixed output (stereo, left and right interleaved).
constexpr int kRate = 44100;

// The amplitude factor of a volume from 0 to 255: volume / 255, the amplitude
// in proportion to the volume. 255 is full, 127 half the amplitude (-6 dB), 64
// a quarter (-12 dB), 0 silent; values outside 0-255 are clamped. A steeper
// scale would push the quiet effects (64 for the shot and the crumble) so far
// down that no file could make them heard over the tunes.
float volumeGain(int volume);

// Overwrites `out` with the next `frames` stereo frames of every playing sound
// and moves the voices on, exactly as the audio device's callback does. A tune
// whose samples are not decoded yet waits (silent, its position held) until
// they are.
void render(float* out, int frames);

// Blocks until every sample of the sound is decoded (tunes are decoded in the
// background; without an audio device only when first mixed).
void waitUntilDecoded(int handle);

} // namespace audiomix
