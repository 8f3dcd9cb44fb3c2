#include "platform/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <vector>

namespace audio {

namespace {

// Frames read from a file at a time.
constexpr int64_t kChunkFrames = 8192;

} // namespace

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
    clip->channels = info.channels;

    // A cut or damaged file may claim any length in its header; one that claims
    // more than any sound of the game could be is decoded now, as far as it
    // really goes, instead of trusting the claim.
    const int64_t claimLimit = static_cast<int64_t>(info.samplerate) * kLongestSoundSeconds;
    const bool trustworthy = info.frames <= claimLimit;
    const bool isLong = trustworthy && info.frames > static_cast<int64_t>(info.samplerate) *
                                                         kLongSoundMilliseconds / 1000;
    if (isLong) {
        // A tune: only its length now; it is decoded while it plays.
        sf_close(file);
        clip->frames.store(mixFramesFor(info.frames, info.samplerate));
        clip->streamed = true;
        clip->readable = true;
        return clip;
    }

    // An effect: decoded whole now. Its length is what actually decodes (the
    // frame count of some formats is only an estimate).
    std::vector<int16_t> all;
    const size_t limit = static_cast<size_t>(mixFramesFor(claimLimit, info.samplerate)) * 2;
    const Sink sink = [&all, limit](const int16_t* frames, int64_t count) {
        const size_t take = std::min(static_cast<size_t>(count) * 2, limit - all.size());
        all.insert(all.end(), frames, frames + take);
    };
    Converter converter(info.channels, info.samplerate);
    std::vector<float> chunk(static_cast<size_t>(kChunkFrames) * info.channels);
    while (all.size() < limit) {
        const sf_count_t got = sf_readf_float(file, chunk.data(), kChunkFrames);
        if (got <= 0) break;
        converter.feed(chunk.data(), got, sink);
    }
    converter.finish(sink);
    sf_close(file);
    const int64_t frames = static_cast<int64_t>(all.size() / 2);
    if (frames == 0) return clip;
    clip->samples.reset(new int16_t[all.size()]);
    std::copy(all.begin(), all.end(), clip->samples.get());
    clip->frames.store(frames);
    clip->readable = true;
    return clip;
}

} // namespace audio
