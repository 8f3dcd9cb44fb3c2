// Small sound files written by the tests themselves, and a fresh headless mixer
// for every test.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/AudioMixer.h"
#include "platform/Platform.h"
#include "platform/SoundState.h"

namespace audiotest {

// 16-bit samples, channels interleaved.
struct Pcm {
    int rate = 44100;
    int channels = 2;
    std::vector<int16_t> samples;

    int64_t frames() const { return static_cast<int64_t>(samples.size()) / channels; }
    int16_t at(int64_t frame, int channel) const { return samples[frame * channels + channel]; }
};

// A recognisable signal: every sample differs from its neighbours and none is
// zero, so silence in the output can never be mistaken for the file.
inline Pcm pattern(int64_t frames, int rate = 44100, int channels = 2) {
    Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    pcm.samples.resize(static_cast<size_t>(frames) * channels);
    for (int64_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const int value = static_cast<int>((i * 37 + c * 1009) % 24000) - 12000;
            pcm.samples[i * channels + c] = static_cast<int16_t>(value == 0 ? 1 : value);
        }
    }
    return pcm;
}

inline Pcm constant(int64_t frames, int16_t value) {
    Pcm pcm;
    pcm.samples.assign(static_cast<size_t>(frames) * 2, value);
    return pcm;
}

// A folder under /tmp for one test's files, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        char name[] = "/tmp/duskmarrow-audio-XXXXXX";
        if (mkdtemp(name) == nullptr) std::abort();
        path_ = name;
    }
    ~TempDir() {
        for (const std::string& file : files_)
            std::remove(file.c_str());
        rmdir(path_.c_str());
    }
    // Writes the samples as a 16-bit WAV file (or an Ogg Vorbis file) and
    // returns its path.
    std::string wav(const std::string& name, const Pcm& pcm,
                    int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
        const std::string file = track(name);
        SF_INFO info{};
        info.samplerate = pcm.rate;
        info.channels = pcm.channels;
        info.format = format;
        SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
        if (out == nullptr) std::abort();
        if (sf_writef_short(out, pcm.samples.data(), pcm.frames()) != pcm.frames()) std::abort();
        sf_close(out);
        return file;
    }
    std::string bytes(const std::string& name, const std::string& content) {
        const std::string file = track(name);
        FILE* out = std::fopen(file.c_str(), "wb");
        if (out == nullptr) std::abort();
        std::fwrite(content.data(), 1, content.size(), out);
        std::fclose(out);
        return file;
    }

  private:
    std::string track(const std::string& name) {
        files_.push_back(path_ + "/" + name);
        return files_.back();
    }
    std::string path_;
    std::vector<std::string> files_;
};

// Every test starts with an empty headless mixer: no device, no sounds, time
// moved only by audioAdvance or render.
class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        audioShutdown();
        audioStartSilent();
    }
    void TearDown() override { audioShutdown(); }

    int load(const std::string& name, const Pcm& pcm) {
        return loadSound(dir.wav(name, pcm).c_str(), 3, -1);
    }

    // The mixer's next `frames` stereo frames, rendered in blocks of `block`.
    static std::vector<float> render(int64_t frames, int block = 1024) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        for (int64_t done = 0; done < frames; done += block) {
            const int n = static_cast<int>(std::min<int64_t>(block, frames - done));
            audiomix::render(out.data() + done * 2, n);
        }
        return out;
    }

    // The mixer's next `frames` frames while a tune plays, never waiting on its
    // decoding: before every block the tune's streams are given time to fill.
    static std::vector<float> renderTune(int handle, int64_t frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        for (int64_t done = 0; done < frames; done += 1024) {
            const int n = static_cast<int>(std::min<int64_t>(1024, frames - done));
            float none[2];
            audiomix::render(none, 0); // gives a playing tune its stream
            audiomix::waitUntilBuffered(handle);
            audiomix::render(out.data() + done * 2, n);
        }
        return out;
    }

    // What the mixer makes of one sample at full volume.
    static float full(int16_t sample) { return sample / 32768.0f; }

    TempDir dir;
};

} // namespace audiotest
