#include "platform/AudioStream.h"

#include <algorithm>
#include <cstdio>

namespace audio {

namespace {

// Frames read from the file at a time.
constexpr int kReadFrames = 1024;

} // namespace

Stream::Stream(Clip& clip) : clip_(clip) {}

Stream::~Stream() {
    if (file_ != nullptr) sf_close(file_);
}

uint32_t Stream::start(int64_t position, bool loop) {
    if (!blocks_) blocks_.reset(new Block[kStreamBlocks]);
    offset_ = 0;
    requestedPosition_.store(position, std::memory_order_relaxed);
    requestedLoop_.store(loop, std::memory_order_relaxed);
    requestedIdle_.store(false, std::memory_order_relaxed);
    // Never 0, which no owner holds.
    uint32_t next = requested_.load(std::memory_order_relaxed) + 1;
    if (next == 0) next = 1;
    requested_.store(next, std::memory_order_release);
    return next;
}

void Stream::release() {
    requestedIdle_.store(true, std::memory_order_relaxed);
    uint32_t next = requested_.load(std::memory_order_relaxed) + 1;
    if (next == 0) next = 1;
    requested_.store(next, std::memory_order_release);
}

int Stream::peek(uint32_t generation, int wanted, const int16_t** frames, int64_t* position,
                 bool* ended) const {
    *ended = false;
    if (served_.load(std::memory_order_acquire) != generation) return 0;
    const int64_t consumed = consumed_.load(std::memory_order_relaxed);
    if (written_.load(std::memory_order_acquire) <= consumed) return 0;
    const Block& block = blocks_[consumed % kStreamBlocks];
    if (offset_ >= block.count) {
        *ended = block.last;
        return 0;
    }
    const int n = std::min(wanted, block.count - offset_);
    *frames = block.samples + static_cast<size_t>(offset_) * 2;
    *position = block.start + offset_;
    return n;
}

void Stream::consume(int count) {
    const int64_t consumed = consumed_.load(std::memory_order_relaxed);
    const Block& block = blocks_[consumed % kStreamBlocks];
    offset_ += count;
    // The last block stays, so that peek keeps telling the end.
    if (offset_ >= block.count && !block.last) {
        offset_ = 0;
        consumed_.store(consumed + 1, std::memory_order_release);
    }
}

bool Stream::buffered(uint32_t generation) const {
    if (served_.load(std::memory_order_acquire) != generation) return false;
    return finished_.load(std::memory_order_acquire) ||
           written_.load(std::memory_order_acquire) - consumed_.load(std::memory_order_acquire) >=
               kStreamBlocks;
}

bool Stream::service() {
    const uint32_t wanted = requested_.load(std::memory_order_acquire);
    if (wanted != served_.load(std::memory_order_relaxed)) {
        restart();
        served_.store(wanted, std::memory_order_release);
        return true;
    }
    if (finished_.load(std::memory_order_relaxed)) return false;
    const int64_t written = written_.load(std::memory_order_relaxed);
    if (written - consumed_.load(std::memory_order_acquire) >= kStreamBlocks) return false;
    fillBlock(blocks_[written % kStreamBlocks]);
    written_.store(written + 1, std::memory_order_release);
    return true;
}

void Stream::restart() {
    // The mixer reads nothing of this stream until `served_` matches again.
    written_.store(0, std::memory_order_relaxed);
    consumed_.store(0, std::memory_order_relaxed);
    if (requestedIdle_.load(std::memory_order_relaxed)) {
        finished_.store(true, std::memory_order_relaxed);
        // Nobody plays it: the file and its decoder's memory go until the
        // next playing opens it again.
        if (file_ != nullptr) sf_close(file_);
        file_ = nullptr;
        converter_.reset();
        return;
    }
    finished_.store(false, std::memory_order_relaxed);
    loop_ = requestedLoop_.load(std::memory_order_relaxed);
    seekTo(requestedPosition_.load(std::memory_order_relaxed));
}

void Stream::seekTo(int64_t position) {
    pending_.clear();
    pendingRead_ = 0;
    position_ = position;
    sinceSeek_ = 0;
    fileEnded_ = true;
    if (file_ == nullptr && !fileBroken_) {
        // Opened once, on the first playing; the format must still be the one
        // the clip was loaded with.
        SF_INFO info{};
        file_ = sf_open(clip_.path.c_str(), SFM_READ, &info);
        if (file_ != nullptr &&
            (info.channels != clip_.channels || info.samplerate != clip_.sourceRate)) {
            sf_close(file_);
            file_ = nullptr;
        }
        fileBroken_ = file_ == nullptr;
        if (file_ != nullptr) {
            chunk_.resize(static_cast<size_t>(kReadFrames) * clip_.channels);
            // Samples decoded past full scale are held there rather than
            // wrapping round when read as 16-bit.
            sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        }
    }
    if (file_ == nullptr) return;
    const int64_t sourceFrame = sourceFrameFor(position, clip_.sourceRate);
    if (sf_seek(file_, sourceFrame, SEEK_SET) != sourceFrame) return;
    converter_ = std::make_unique<Converter>(clip_.channels, clip_.sourceRate, position);
    fileEnded_ = false;
}

bool Stream::readMore() {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(pendingRead_));
    pendingRead_ = 0;
    if (fileEnded_) return false;
    const Sink sink = [this](const int16_t* frames, int64_t count) {
        pending_.insert(pending_.end(), frames, frames + count * 2);
    };
    const sf_count_t got = sf_readf_float(file_, chunk_.data(), kReadFrames);
    if (got > 0) {
        converter_->feed(chunk_.data(), got, sink);
    } else {
        converter_->finish(sink);
        fileEnded_ = true;
    }
    return true;
}

void Stream::reportDamage(int64_t decodedTo) {
    const int64_t length = clip_.length();
    if (decodedTo >= length) return;
    // Every later playing ends or loops here too.
    clip_.frames.store(decodedTo, std::memory_order_release);
    if (clip_.damageReported.exchange(true)) return;
    std::fprintf(stderr,
                 "duskmarrow: tune %s is damaged: it decodes only to %.2f s of %.2f s, and ends "
                 "there\n",
                 clip_.path.c_str(), static_cast<double>(decodedTo) / kMixRate,
                 static_cast<double>(length) / kMixRate);
}

void Stream::fillBlock(Block& block) {
    block.start = position_;
    block.count = 0;
    block.last = false;
    // Stereo at the mixer's rate (every tune of the game) is read straight
    // into the block; anything else goes through the converter.
    const bool direct = clip_.channels == 2 && clip_.sourceRate == kMixRate;
    while (block.count < kBlockFrames) {
        // Frames past the length the tune was loaded with are not played.
        const int64_t room =
            std::min<int64_t>(kBlockFrames - block.count, clip_.length() - position_);
        int64_t took = 0;
        if (room > 0 && direct && !fileEnded_) {
            took =
                sf_readf_short(file_, block.samples + static_cast<size_t>(block.count) * 2, room);
            if (took <= 0) {
                took = 0;
                fileEnded_ = true;
            }
        } else if (room > 0 && !direct) {
            const size_t ready = (pending_.size() - pendingRead_) / 2;
            if (ready == 0 && readMore()) continue;
            took = std::min<int64_t>(room, static_cast<int64_t>(ready));
            std::copy_n(pending_.data() + pendingRead_, took * 2,
                        block.samples + static_cast<size_t>(block.count) * 2);
            pendingRead_ += static_cast<size_t>(took) * 2;
        }
        if (took > 0) {
            block.count += static_cast<int>(took);
            position_ += took;
            sinceSeek_ += took;
            continue;
        }

        // The end of the tune, or of what decodes of it.
        reportDamage(position_);
        if (!loop_ || sinceSeek_ == 0) {
            // Played once, or a loop that decodes nothing: the playing ends.
            block.last = true;
            finished_.store(true, std::memory_order_release);
            return;
        }
        seekTo(clip_.effectiveLoopStart());
        // The loop start begins a block of its own.
        if (block.count > 0) return;
        block.start = position_;
    }
}

} // namespace audio
