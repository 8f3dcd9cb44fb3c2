// A loaded sound for the mixer: its format and length, and for a short effect
// its samples, decoded whole when it is loaded (stereo 16-bit frames at the
// mixer's rate). A tune keeps only its format and length: it is streamed from
// its file while it plays (see AudioStream.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/AudioConverter.h"

namespace audio {

// Files longer than this are tunes and are streamed.
constexpr int kLongSoundMilliseconds = 4000;

// No sound of the game is longer than this; a header that claims more is not
// believed.
constexpr int kLongestSoundSeconds = 600;

struct Clip {
    std::string path; // host path, for the streams
    bool readable = false;
    bool streamed = false;
    int sourceRate = 0;
    int channels = 0;

    // Length at the mixer's rate. Fixed at load, except that a streamed tune
    // found to end early (a file cut short or damaged) shrinks to what decodes.
    std::atomic<int64_t> frames{0};
    // Effects: frames * 2 samples, left and right interleaved.
    std::unique_ptr<int16_t[]> samples;
    // Streamed tunes: the mixed frame a looping voice continues from after the
    // end (kept here so that the decoding thread reads it without the mixer's
    // lock); a loop start at or past the end loops from the start.
    std::atomic<int64_t> loopStart{0};
    // A damaged tune is named on standard error only once.
    std::atomic<bool> damageReported{false};

    int64_t length() const { return frames.load(std::memory_order_acquire); }
    int64_t effectiveLoopStart() const {
        const int64_t start = loopStart.load(std::memory_order_relaxed);
        return start < length() ? start : 0;
    }
};

// Opens the file and reads its format. Returns a clip that plays nothing when
// the file is missing, unreadable or empty. Short clips are decoded here; a
// tune is only measured.
std::unique_ptr<Clip> openClip(const std::string& hostPath);

} // namespace audio
