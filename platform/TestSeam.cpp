/*
 * Holds one frame watcher and one fast factor for the whole process.
 */
#include "platform/TestSeam.h"

#include <algorithm>
#include <utility>

namespace {

testseam::FrameWatcher& watcher() {
    // Never deleted, so it stays usable during static destruction.
    static testseam::FrameWatcher* kept = new testseam::FrameWatcher;
    return *kept;
}

int fast = 4;

} // namespace

namespace testseam {

void setFrameWatcher(FrameWatcher watcher) {
    ::watcher() = std::move(watcher);
}

void frameShown(bool playing, uint64_t frame) {
    if (::watcher()) ::watcher()(playing, frame);
}

void setFastFactor(int factor) {
    // A factor of 0 or -3 becomes 1.
    fast = std::max(factor, 1);
}

int fastFactor() {
    return fast;
}

} // namespace testseam
