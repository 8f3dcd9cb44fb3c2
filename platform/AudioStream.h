// One playing of a tune, streamed from its file: a decoding thread (see
// AudioDecoder.h) keeps a ring of blocks a little ahead of the voice that
// plays it, following the voice's loop, and the mixer plays the blocks in
// order. A block's frames follow each other in the file; a loop starts a new
// block at the loop start, so the seam is sample-exact.
#pragma once

#include <sndfile.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/AudioClip.h"
#include "platform/AudioConverter.h"

namespace audio {

// Frames in one block, and blocks decoded ahead (about 1.1 s in all).
constexpr int kBlockFrames = 1024;
constexpr int kStreamBlocks = 48;

class Stream {
  public:
    explicit Stream(Clip& clip);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // ---- The mixer's side, under the mixer's lock ----
    // Starts a new playing from mixed frame `position`; returns the number
    // that the owner gives to peek. The decoding thread must be woken.
    uint32_t start(int64_t position, bool loop);
    // Nobody plays it any more: the decoding thread stops filling it.
    void release();
    // The frames ready for the owner of `generation`, up to `wanted`, from the
    // read position: returns how many (0 while the decoder has not caught up)
    // and where they lie. `ended` is set once the playing has ended.
    int peek(uint32_t generation, int wanted, const int16_t** frames, int64_t* position,
             bool* ended) const;
    // Moves the read position on past frames returned by peek, which stay
    // untouched by the decoder until then: mix them first, then consume.
    void consume(int count);
    // True once the ring is as full as it gets for this playing (tests).
    bool buffered(uint32_t generation) const;

    // ---- The decoding thread's side ----
    // Acts on a new start or release, or decodes one block when there is
    // room. Returns false when there was nothing to do.
    bool service();

  private:
    struct Block {
        int64_t start = 0; // mixed frame of the first frame
        int count = 0;
        bool last = false; // the playing ends after this block
        int16_t samples[kBlockFrames * 2];
    };

    void restart();
    void seekTo(int64_t position);
    void fillBlock(Block& block);
    // Refills `pending_` from the file; false at the end of what decodes.
    bool readMore();
    void reportDamage(int64_t decodedTo);

    Clip& clip_;
    std::unique_ptr<Block[]> blocks_; // allocated on the first start

    // Written by the mixer, read by the decoder.
    std::atomic<uint32_t> requested_{0};
    std::atomic<int64_t> requestedPosition_{0};
    std::atomic<bool> requestedLoop_{false};
    std::atomic<bool> requestedIdle_{true};
    std::atomic<int64_t> consumed_{0}; // blocks the mixer is done with
    int offset_ = 0;                   // frames of the current block played

    // Written by the decoder, read by the mixer.
    std::atomic<uint32_t> served_{0};
    std::atomic<int64_t> written_{0}; // blocks published
    std::atomic<bool> finished_{true};

    // The decoder's own.
    bool loop_ = false;
    SNDFILE* file_ = nullptr;
    bool fileBroken_ = false;
    std::unique_ptr<Converter> converter_;
    bool fileEnded_ = false;
    std::vector<float> chunk_;
    std::vector<int16_t> pending_; // converted frames not yet in a block
    size_t pendingRead_ = 0;       // samples of pending_ already taken
    int64_t position_ = 0;         // mixed frame of the next frame decoded
    int64_t sinceSeek_ = 0;        // frames decoded since the last seek
};

} // namespace audio
