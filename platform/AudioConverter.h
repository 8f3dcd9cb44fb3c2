// Turns a sound file's frames (any channel count, any rate) into stereo 16-bit
// frames at the mixer's rate, chunk by chunk as they are read.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace audio {

// The mixer's rate; files at another rate are resampled to it.
constexpr int kMixRate = 44100;

// Length at the mixer's rate of a file with this many frames at `rate`.
int64_t mixFramesFor(int64_t sourceFrames, int rate);

// The file frame that mixed frame `mixFrame` falls on (or just after).
int64_t sourceFrameFor(int64_t mixFrame, int rate);

// Receives converted stereo frames, in order.
using Sink = std::function<void(const int16_t* frames, int64_t count)>;

// Mono is sent to both sides; of more than two channels the first two are
// kept. Another rate is converted by linear interpolation between neighbouring
// frames, which needs only the frame after the one an output falls on, so it
// works chunk by chunk; past the last frame the last frame is held, so a
// tune's end never dips toward silence.
class Converter {
  public:
    // Output starts at mixed frame `firstMixFrame`; the caller feeds the file
    // from sourceFrameFor(firstMixFrame, rate) on. The output is the same
    // frames, bit for bit, as when converting the whole file from its start.
    Converter(int channels, int rate, int64_t firstMixFrame = 0);

    void feed(const float* source, int64_t count, const Sink& sink);
    // The file has ended: converts what is left.
    void finish(const Sink& sink);

  private:
    int64_t windowFrames() const { return static_cast<int64_t>(window_.size() / 2); }
    void produce(bool atEnd, const Sink& sink);
    void emit(const float* stereo, int64_t count, const Sink& sink);

    int channels_;
    int rate_;
    std::vector<float> scratch_;
    std::vector<float> window_; // stereo source frames from windowBase_ on
    int64_t windowBase_ = 0;
    int64_t next_ = 0; // next output frame
    std::vector<float> out_;
    std::vector<int16_t> converted_;
};

} // namespace audio
