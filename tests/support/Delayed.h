// A replay made late on purpose: the same keys and clock, with a number of
// frames put in at one keyboard refresh (and the clock's frame with it) that
// hold the keys held there. Raced against the game it was made from, its
// wanderer stands still there, then goes the same way that many frames behind
// (until the world, which did not wait, sends it another way).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/ReplayFile.h"

namespace testreplays {

// Refreshes and frames go one for one in a segment; a wipe between segments
// shows frames without a refresh, so `atRefresh` and `atFrame` are given apart.
inline ReplayFile delayed(ReplayFile replay, uint32_t frames, uint64_t atRefresh = 0,
                          uint64_t atFrame = 0) {
    ReplayFile::KeyRun idle;
    idle.keys = replay.startKeys;
    idle.refreshes = frames;
    uint64_t seen = 0;
    size_t run = 0;
    for (; run < replay.keyRuns.size(); ++run) {
        ReplayFile::KeyRun& here = replay.keyRuns[run];
        if (seen + here.refreshes > atRefresh) {
            idle.keys = here.keys;
            const uint32_t before = static_cast<uint32_t>(atRefresh - seen);
            if (before > 0) {
                ReplayFile::KeyRun head = here;
                head.refreshes = before;
                here.refreshes -= before;
                replay.keyRuns.insert(replay.keyRuns.begin() + static_cast<long>(run), head);
                ++run;
            }
            break;
        }
        if (run + 1 == replay.keyRuns.size()) idle.keys = here.keys;
        seen += here.refreshes;
    }
    replay.keyRuns.insert(replay.keyRuns.begin() + static_cast<long>(run), idle);
    // Steps of a sixtieth of a second: 17, 17, 16 milliseconds over and over.
    std::vector<uint32_t> steps;
    for (uint32_t i = 0; i < frames; ++i)
        steps.push_back(i % 3 == 2 ? 16 : 17);
    const size_t at = static_cast<size_t>(std::min<uint64_t>(atFrame, replay.clockSteps.size()));
    replay.clockSteps.insert(replay.clockSteps.begin() + static_cast<long>(at), steps.begin(),
                             steps.end());
    return replay;
}

} // namespace testreplays
