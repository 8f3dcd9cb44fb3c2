// The few places where the platform's own tests reach inside it, kept apart
// from the player's state: a watcher of every frame shown while a game is
// recorded or played (tests compare pictures by it), and how much faster a
// replay runs while the fast key is held (a test watching a long replay in
// the window runs it faster than a player would). Nothing of the game's
// code or of a player's run ever sets them.
#pragma once

#include <cstdint>
#include <functional>

namespace testseam {

using FrameWatcher = std::function<void(bool playing, uint64_t frame)>;
void setFrameWatcher(FrameWatcher watcher);
// Called by the replay deck after every frame shown while a game is recorded
// or played, with the number of its frames shown so far.
void frameShown(bool playing, uint64_t frame);

// Frames run for each one shown while a replay is watched fast: 4 unless a
// test sets another.
void setFastFactor(int factor);
int fastFactor();

} // namespace testseam
