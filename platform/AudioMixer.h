// The mixer behind the sound operations, open to tests and tools: the volume
// scale, the function that fills the audio device's buffer, so that the exact
// output can be examined without a device, and what the device has done.
#pragma once

#include <cstdint>
#include <vector>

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
// whose frames are not decoded yet waits (silent, its position held) until
// they are.
void render(float* out, int frames);

// Blocks until the streams of the sound's playing voices hold as much of the
// tune ahead as they ever do (about a second), or the tune's end. Returns at
// once for an effect, which is decoded whole when loaded.
void waitUntilBuffered(int handle);

// What the audio device's callback has done since the last call (or since
// the device opened).
struct DeviceFigures {
    int bufferFrames = 0; // frames per device buffer
    int64_t callbacks = 0;
    int64_t framesMixed = 0;
    int64_t mixingNanoseconds = 0;   // CPU time in the callback
    int64_t decodingNanoseconds = 0; // CPU time decoding tunes
    // For every play whose first frames went to the device: milliseconds
    // from playSound to the end of the callback that handed them over (the
    // first 1024 plays).
    std::vector<double> latencies;
};
DeviceFigures deviceFigures();

} // namespace audiomix
