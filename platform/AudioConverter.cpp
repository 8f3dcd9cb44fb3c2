/*
 * Source frames become stereo floats in feed, then either go straight to emit at the mixer's rate
 * or join window_, from which produce interpolates. Positions count from the start of the sound,
 * not of the chunk, so chunk sizes don't change the output. finish must follow the last feed,
 * because produce holds back outputs whose right-hand neighbour hasn't arrived.
 */
#include "platform/AudioConverter.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

// One sample in 16 bits. PCM data read as float comes back as value / 32768,
// so scaling by 32768 gives 16-bit files back bit for bit.
int16_t toSample(float value) {
    // Full scale 1.0 becomes 32768, one more than int16_t holds, hence the clamp before the cast.
    const float scaled = std::nearbyint(value * 32768.0f);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

} // namespace

int64_t mixFramesFor(int64_t sourceFrames, int rate) {
    if (rate <= 0 || sourceFrames <= 0) return 0;
    if (rate == kMixRate) return sourceFrames;
    // Rounds up to count every output that falls before the source's end: 100 frames at 48000 give
    // 91.875, so 92, the last at source position 99.05.
    return (sourceFrames * kMixRate + rate - 1) / rate;
}

int64_t sourceFrameFor(int64_t mixFrame, int rate) {
    if (rate == kMixRate) return mixFrame;
    return mixFrame * rate / kMixRate;
}

Converter::Converter(int channels, int rate, int64_t firstMixFrame)
    : channels_(channels), rate_(rate), windowBase_(sourceFrameFor(firstMixFrame, rate)),
      next_(firstMixFrame) {}

void Converter::feed(const float* source, int64_t count, const Sink& sink) {
    std::vector<float>& stereo = scratch_;
    stereo.resize(static_cast<size_t>(count) * 2);
    for (int64_t i = 0; i < count; ++i) {
        const float* frame = source + i * channels_;
        stereo[2 * i] = frame[0];
        stereo[2 * i + 1] = channels_ >= 2 ? frame[1] : frame[0];
    }
    if (rate_ == kMixRate) {
        emit(stereo.data(), count, sink);
        return;
    }
    window_.insert(window_.end(), stereo.begin(), stereo.end());
    produce(false, sink);
}

void Converter::finish(const Sink& sink) {
    if (rate_ != kMixRate) produce(true, sink);
}

void Converter::produce(bool atEnd, const Sink& sink) {
    const int64_t available = windowBase_ + windowFrames();
    out_.clear();
    while (true) {
        // Output frame n falls on source position n * rate / mixRate.
        const int64_t numerator = next_ * rate_;
        const int64_t index = numerator / kMixRate;
        // Mid-stream both neighbours must be present; at the end the left one is enough, as b then
        // stays on the last frame.
        if (atEnd ? index >= available : index + 1 >= available) break;
        const float fraction =
            static_cast<float>(numerator % kMixRate) / static_cast<float>(kMixRate);
        const int64_t a = index - windowBase_;
        const int64_t b = std::min(index + 1, available - 1) - windowBase_;
        for (int side = 0; side < 2; ++side) {
            const float from = window_[2 * a + side];
            const float to = window_[2 * b + side];
            out_.push_back(from + (to - from) * fraction);
        }
        ++next_;
    }
    emit(out_.data(), static_cast<int64_t>(out_.size() / 2), sink);
    // Keep the window from the frame the next output starts at.
    const int64_t keepFrom = std::min((next_ * rate_) / kMixRate, available) - windowBase_;
    // Above kMixRate the next output may lie beyond the window, so keepFrom is capped at what has
    // arrived.
    if (keepFrom > 0) {
        window_.erase(window_.begin(), window_.begin() + keepFrom * 2);
        windowBase_ += keepFrom;
    }
}

void Converter::emit(const float* stereo, int64_t count, const Sink& sink) {
    converted_.resize(static_cast<size_t>(count) * 2);
    for (int64_t i = 0; i < count * 2; ++i)
        converted_[i] = toSample(stereo[i]);
    // The buffer is reused by the next emit, so a sink must copy what it keeps.
    if (count > 0) sink(converted_.data(), count);
}

} // namespace audio
