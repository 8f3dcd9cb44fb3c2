// Read-only view of the sound mixer for the headless runner and the tests.
#pragma once

#include <string>

namespace soundstate {

// Playback position of the newest voice of a sound in milliseconds, or -1 when
// the sound is not playing.
int positionMilliseconds(int handle);
// Length of a loaded sound in milliseconds (0 for a failed handle).
int lengthMilliseconds(int handle);
// Number of voices of this sound that are playing now (at most three).
int voices(int handle);
// Every sound playing now, one line each: its file, then the position of
// each of its playing voices in frames at the mixing rate, oldest first; and
// a line for every stopped voice still fading out.
std::string describe();

} // namespace soundstate
