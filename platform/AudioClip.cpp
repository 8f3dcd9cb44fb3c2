#include "platform/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace audio {

namespace {

// Frames read from a file at a time.
constexpr int64_t kChunkFrames = 8192;

// One sample in 16 bits. PCM data read as float comes back as value / 32768,
// so scaling by 32768 gives 16-bit files back bit for bit.
int16_t toSample(float value) {
    const float scaled = std::nearbyint(value * 32768.0f);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// Receives converted stereo frames, in order.
using Sink = std::function<void(const int16_t* frames, int64_t count)>;

// Turns a file's frames (any channel count, any rate) into stereo frames at
// the mixer's rate, as they come. Mono is sent to both sides; of more than two
// channels the first two are kept. Another rate is converted by linear
// interpolation between neighbouring frames, which needs only the frame after
// the one an output falls on, so it works chunk by chunk; past the last frame
// the last frame is held, so a tune's end never dips toward silence.
class Converter {
  public:
    Converter(int channels, int rate) : channels_(channels), rate_(rate) {}

    void feed(const float* source, int64_t count, const Sink& sink) {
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

    // The file has ended: converts what is left.
    void finish(const Sink& sink) {
        if (rate_ != kMixRate) produce(true, sink);
    }

  private:
    int64_t windowFrames() const { return static_cast<int64_t>(window_.size() / 2); }

    void produce(bool atEnd, const Sink& sink) {
        const int64_t available = windowBase_ + windowFrames();
        std::vector<float> out;
        while (true) {
            // Output frame n falls on source position n * rate / mixRate.
            const int64_t numerator = next_ * rate_;
            const int64_t index = numerator / kMixRate;
            if (atEnd ? index >= available : index + 1 >= available) break;
            const float fraction =
                static_cast<float>(numerator % kMixRate) / static_cast<float>(kMixRate);
            const int64_t a = index - windowBase_;
            const int64_t b = std::min(index + 1, available - 1) - windowBase_;
            for (int side = 0; side < 2; ++side) {
                const float from = window_[2 * a + side];
                const float to = window_[2 * b + side];
                out.push_back(from + (to - from) * fraction);
            }
            ++next_;
        }
        emit(out.data(), static_cast<int64_t>(out.size() / 2), sink);
        // Keep the window from the frame the next output starts at.
        const int64_t keepFrom = std::min((next_ * rate_) / kMixRate, available) - windowBase_;
        if (keepFrom > 0) {
            window_.erase(window_.begin(), window_.begin() + keepFrom * 2);
            windowBase_ += keepFrom;
        }
    }

    void emit(const float* stereo, int64_t count, const Sink& sink) {
        converted_.resize(static_cast<size_t>(count) * 2);
        for (int64_t i = 0; i < count * 2; ++i)
            converted_[i] = toSample(stereo[i]);
        if (count > 0) sink(converted_.data(), count);
    }

    int channels_;
    int rate_;
    std::vector<float> scratch_;
    std::vector<float> window_; // stereo source frames from windowBase_ on
    int64_t windowBase_ = 0;
    int64_t next_ = 0; // next output frame
    std::vector<int16_t> converted_;
};

// Reads the whole file through the converter; stops early when `cancel` is set.
void decodeFile(SNDFILE* file, const SF_INFO& info, const Sink& sink,
                const std::atomic<bool>* cancel) {
    Converter converter(info.channels, info.samplerate);
    std::vector<float> chunk(static_cast<size_t>(kChunkFrames) * info.channels);
    while (cancel == nullptr || !cancel->load(std::memory_order_relaxed)) {
        const sf_count_t got = sf_readf_float(file, chunk.data(), kChunkFrames);
        if (got <= 0) break;
        converter.feed(chunk.data(), got, sink);
    }
    converter.finish(sink);
}

} // namespace

int64_t mixFramesFor(int64_t sourceFrames, int rate) {
    if (rate <= 0 || sourceFrames <= 0) return 0;
    if (rate == kMixRate) return sourceFrames;
    return (sourceFrames * kMixRate + rate - 1) / rate;
}

std::unique_ptr<Clip> openClip(const std::string& hostPath) {
    auto clip = std::make_unique<Clip>();
    clip->path = hostPath;
    SF_INFO info{};
    SNDFILE* file = sf_open(hostPath.c_str(), SFM_READ, &info);
    if (file == nullptr) return clip;
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames <= 0) {
        sf_close(file);
        return clip;
    }
    clip->sourceRate = info.samplerate;
    clip->sourceFrames = info.frames;

    // A cut or damaged file may claim any length in its header; one that claims
    // more than any sound of the game could be is decoded now, as far as it
    // really goes, instead of trusting the claim.
    const int64_t claimLimit = static_cast<int64_t>(info.samplerate) * kLongestSoundSeconds;
    const bool trustworthy = info.frames <= claimLimit;
    const bool isLong = trustworthy && info.frames > static_cast<int64_t>(info.samplerate) *
                                                         kLongSoundMilliseconds / 1000;
    if (isLong) {
        // A tune: only its length now, the samples come from the decoder.
        sf_close(file);
        clip->frames = mixFramesFor(info.frames, info.samplerate);
        clip->samples.reset(new int16_t[static_cast<size_t>(clip->frames) * 2]);
        clip->readable = true;
        return clip;
    }

    // An effect: decoded whole now. Its length is what actually decodes (the
    // frame count of some formats is only an estimate).
    std::vector<int16_t> all;
    std::atomic<bool> full{false};
    const size_t limit = static_cast<size_t>(mixFramesFor(claimLimit, info.samplerate)) * 2;
    decodeFile(
        file, info,
        [&all, &full, limit](const int16_t* frames, int64_t count) {
            const size_t room = limit - all.size();
            const size_t take = std::min(static_cast<size_t>(count) * 2, room);
            all.insert(all.end(), frames, frames + take);
            if (all.size() >= limit) full.store(true, std::memory_order_relaxed);
        },
        &full);
    sf_close(file);
    clip->frames = static_cast<int64_t>(all.size() / 2);
    if (clip->frames == 0) return clip;
    clip->samples.reset(new int16_t[all.size()]);
    std::copy(all.begin(), all.end(), clip->samples.get());
    clip->decoded.store(clip->frames, std::memory_order_release);
    clip->readable = true;
    return clip;
}

void decodeClip(Clip& clip, const std::atomic<bool>& cancel) {
    if (!clip.readable || clip.decoded.load(std::memory_order_acquire) >= clip.frames) return;
    int64_t written = clip.decoded.load(std::memory_order_acquire);
    int16_t* samples = clip.samples.get();
    SF_INFO info{};
    SNDFILE* file = sf_open(clip.path.c_str(), SFM_READ, &info);
    if (file != nullptr && info.channels > 0 && info.samplerate == clip.sourceRate) {
        int64_t produced = 0;
        decodeFile(
            file, info,
            [&](const int16_t* frames, int64_t count) {
                // Frames already published (none, in practice) are skipped;
                // frames past the length fixed at load are dropped.
                const int64_t from = std::max<int64_t>(written - produced, 0);
                const int64_t to = std::min(count, clip.frames - produced);
                if (to > from) {
                    std::copy(frames + from * 2, frames + to * 2, samples + (produced + from) * 2);
                    written = produced + to;
                    clip.decoded.store(written, std::memory_order_release);
                }
                produced += count;
            },
            &cancel);
    }
    if (file != nullptr) sf_close(file);
    if (cancel.load()) return;
    // A file that decodes shorter than its header said (or vanished) ends in
    // silence rather than leaving the mixer waiting.
    std::fill(samples + written * 2, samples + clip.frames * 2, int16_t{0});
    clip.decoded.store(clip.frames, std::memory_order_release);
}

Decoder::~Decoder() {
    stop();
}

void Decoder::request(Clip* clip, bool urgent) {
    if (clip == nullptr || !clip->readable) return;
    if (clip->decoded.load(std::memory_order_acquire) >= clip->frames) return;
    std::lock_guard<std::mutex> guard(lock_);
    if (stopping_) return;
    if (clip->queued.exchange(true)) {
        // Already queued: an urgent clip that is still waiting moves forward.
        auto found = std::find(queue_.begin(), queue_.end(), clip);
        if (!urgent || found == queue_.end()) return;
        queue_.erase(found);
    }
    if (urgent) {
        queue_.push_front(clip);
    } else {
        queue_.push_back(clip);
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    changed_.notify_all();
}

void Decoder::waitFor(Clip* clip) {
    if (clip == nullptr || !clip->readable) return;
    request(clip, true);
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] {
        return stopping_ || clip->decoded.load(std::memory_order_acquire) >= clip->frames;
    });
}

void Decoder::stop() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        cancel_.store(true);
        queue_.clear();
        changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
}

void Decoder::run() {
    std::unique_lock<std::mutex> guard(lock_);
    while (true) {
        changed_.wait(guard, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Clip* clip = queue_.front();
        queue_.pop_front();
        guard.unlock();
        decodeClip(*clip, cancel_);
        guard.lock();
        changed_.notify_all();
    }
}

} // namespace audio
