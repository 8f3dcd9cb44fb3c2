// The mixed output itself: loop seams without a gap, voices that add up, the
// volume scale, fading out on stop, files at other rates, and tunes streamed
// from their files while they play, whole or cut short.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "audio/AudioFixtures.h"
#include "platform/Internal.h"

namespace audiotest {
namespace {

using Mix = AudioTest;

// The frames a voice should produce: the file from the start, then (looping)
// the body from the loop start again and again, or (once) silence.
std::vector<float> expectedVoice(const Pcm& pcm, int64_t loopStart, bool loop, int64_t frames) {
    std::vector<float> out;
    int64_t position = 0;
    for (int64_t i = 0; i < frames; ++i) {
        if (position >= pcm.frames()) {
            if (!loop) {
                out.push_back(0.0f);
                out.push_back(0.0f);
                continue;
            }
            position = loopStart;
        }
        out.push_back(pcm.at(position, 0) / 32768.0f);
        out.push_back(pcm.at(position, 1) / 32768.0f);
        ++position;
    }
    return out;
}

// Index of the first frame where the two differ, or -1.
int64_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return static_cast<int64_t>(i / 2);
    }
    return -1;
}

TEST_F(Mix, LoopJumpsToTheLoopStartSampleForSample) {
    // 0.5 s; loop start 123 ms is frame floor(123 * 44100 / 1000) = 5424.
    const Pcm pcm = pattern(22050);
    struct Case {
        int playType;
        int loopStartMs;
        int64_t loopStartFrame;
        int block; // frames the device asks for at a time
    };
    const Case cases[] = {
        {PLAY_LOOP, 123, 5424, 1024}, {PLAY_LOOP, 123, 5424, 777}, // the seam falls inside a buffer
        {PLAY_LOOP, 123, 5424, 1},    {PLAY_LOOP, 0, 0, 1000},
        {PLAY_ONCE, 123, 5424, 1000}, // played once: the end is the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.playType << ", block " << c.block);
        const int sound = load("seam.wav", pcm);
        setSoundLoopStart(c.loopStartMs, sound);
        playSound(sound, c.playType, 1);
        // Across the seam twice.
        const int64_t frames = pcm.frames() + 2 * (pcm.frames() - c.loopStartFrame) + 100;
        const std::vector<float> out = render(frames, c.block);
        EXPECT_EQ(firstDifference(
                      out, expectedVoice(pcm, c.loopStartFrame, c.playType == PLAY_LOOP, frames)),
                  -1);
        EXPECT_EQ(isSoundPlaying(sound), c.playType == PLAY_LOOP ? 1 : 0);
        stopSound(sound);
        render(512); // let the stopped voice fade out
    }
}

TEST_F(Mix, VoicesOfOneSoundAddUp) {
    const Pcm pcm = pattern(4000);
    const int sound = load("twice.wav", pcm);
    playSound(sound, PLAY_ONCE, 1);
    render(100);
    playSound(sound, PLAY_ONCE, 1);
    const std::vector<float> out = render(100);
    for (int i = 0; i < 100; ++i) {
        for (int c = 0; c < 2; ++c) {
            ASSERT_FLOAT_EQ(out[2 * i + c], full(pcm.at(100 + i, c)) + full(pcm.at(i, c)))
                << "frame " << i;
        }
    }
}

TEST_F(Mix, VolumeFollowsTheLoudnessScale) {
    // 255 full; 127 half the amplitude (-6 dB); 64 a quarter (-12 dB); clamped.
    struct Case {
        int volume;
        double decibels;
    };
    const Case cases[] = {{255, 0.0}, {300, 0.0}, {127, -6.05}, {64, -12.01}, {1, -48.13}};
    const Pcm pcm = pattern(2000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        const int sound = load("volume.wav", pcm);
        setSoundVolume(c.volume, sound);
        playSound(sound, PLAY_ONCE, 1);
        const std::vector<float> out = render(1000);
        const double gain = std::pow(10.0, c.decibels / 20.0);
        for (int i = 0; i < 1000; ++i) {
            // Within 0.01 dB.
            ASSERT_NEAR(out[2 * i], full(pcm.at(i, 0)) * gain, 1.2e-3 * std::fabs(out[2 * i]))
                << "frame " << i;
        }
        stopSound(sound);
        render(512);
    }
    for (int volume : {0, -5}) {
        const int sound = load("mute.wav", pcm);
        setSoundVolume(volume, sound);
        playSound(sound, PLAY_ONCE, 1);
        for (float sample : render(1000))
            ASSERT_EQ(sample, 0.0f);
        EXPECT_EQ(isSoundPlaying(sound), 1); // silent, but playing
        stopSound(sound);
        render(512);
    }
    // Louder with every step.
    for (int volume = 1; volume <= 255; ++volume) {
        ASSERT_GT(audiomix::volumeGain(volume), audiomix::volumeGain(volume - 1));
    }
}

TEST_F(Mix, StopFadesOutInsteadOfCutting) {
    const int16_t level = 16384; // 0.5
    const int sound = load("hum.wav", constant(44100, level));
    playSound(sound, PLAY_LOOP, 1);
    render(1000);
    stopSound(sound);
    EXPECT_EQ(isSoundPlaying(sound), 0);
    const std::vector<float> out = render(512, 100);
    float previous = 0.5f;
    for (int i = 0; i < 512; ++i) {
        EXPECT_LE(out[2 * i], previous) << "frame " << i;
        // No step bigger than a gentle ramp: a cut would drop 0.5 at once.
        EXPECT_LT(previous - out[2 * i], 0.01f) << "frame " << i;
        previous = out[2 * i];
    }
    EXPECT_EQ(out[2 * 300], 0.0f); // over within about 6 ms
    EXPECT_EQ(out[2 * 511], 0.0f);
}

// Frames run unseen (a seek, a proof) are not heard, and the sounds started
// in them move by the frames' time alone, as if the frames had been played:
// an effect over before the frames end is never heard late, a longer sound
// is heard from where it has got to.
TEST_F(Mix, FramesRunUnseenMoveTheSoundsByTheirTimeAndAreNotHeard) {
    const Pcm longer = pattern(44100);
    const int shortOne = load("short.wav", pattern(44100 / 5));
    const int longOne = load("long.wav", longer);
    setSoundUnseen(true);
    playSound(shortOne, PLAY_ONCE, 1);
    playSound(longOne, PLAY_ONCE, 1);
    for (const float sample : render(4096))
        ASSERT_EQ(sample, 0.0f) << "nothing is heard while unseen";
    audioAdvance(300); // the back end's own clock moves nothing meanwhile
    EXPECT_EQ(soundstate::positionMilliseconds(longOne), 0);
    // 30 frames: 500 ms.
    for (int frame = 0; frame < 30; ++frame)
        setSoundFrame(frame % 3 == 2 ? 16 : 17);
    setSoundUnseen(false);
    EXPECT_EQ(soundstate::voices(shortOne), 0) << "over before the frames ended";
    EXPECT_EQ(soundstate::positionMilliseconds(longOne), 500);
    const std::vector<float> out = render(64);
    EXPECT_FLOAT_EQ(out[0], full(longer.at(22050, 0)));
    // Shown frames move the sounds by the back end's clock again.
    setSoundFrame(100);
    EXPECT_EQ(soundstate::positionMilliseconds(longOne), 501);
}

TEST_F(Mix, LoudSumsBendBelowFullScale) {
    struct Case {
        std::vector<int16_t> levels; // one constant voice each
        float low, high;             // range of the output
    };
    const Case cases[] = {
        {{16384}, 0.5f, 0.5f},                 // quiet enough: untouched
        {{13107, 13107}, 0.7999f, 0.8f},       // up to the knee: untouched
        {{16384, 16384}, 0.95f, 0.97f},        // 1.0 bent below it
        {{24576, 24576, 24576}, 0.999f, 1.0f}, // 2.25 pressed against it
        {{-24576, -24576}, -1.0f, -0.999f},    // the same below zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels.size());
        std::vector<int> sounds;
        for (int16_t level : c.levels) {
            sounds.push_back(
                load("level" + std::to_string(sounds.size()) + ".wav", constant(4000, level)));
            playSound(sounds.back(), PLAY_ONCE, 1);
        }
        for (float sample : render(1000)) {
            ASSERT_GE(sample, c.low);
            ASSERT_LE(sample, c.high);
            ASSERT_LT(std::fabs(sample), 1.0f);
        }
        for (int sound : sounds)
            stopSound(sound);
        render(512);
    }
}

TEST_F(Mix, OtherRatesAreResampledToTheMixRate) {
    struct Case {
        int rate;
        int channels;
        int64_t mixedFrames; // ceil(frames * 44100 / rate)
    };
    const Case cases[] = {{22050, 1, 22050}, {48000, 2, 22050}, {44100, 1, 22050}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // A slow ramp, so that interpolated frames lie between their neighbours.
        Pcm pcm;
        pcm.rate = c.rate;
        pcm.channels = c.channels;
        const int64_t frames = c.rate / 2;
        for (int64_t i = 0; i < frames; ++i) {
            for (int ch = 0; ch < c.channels; ++ch) {
                pcm.samples.push_back(static_cast<int16_t>(-10000 + i * 20000 / frames + ch));
            }
        }
        const int sound = load("rate.wav", pcm);
        EXPECT_EQ(soundstate::lengthMilliseconds(sound), 500);
        playSound(sound, PLAY_ONCE, 1);
        const std::vector<float> out = render(c.mixedFrames + 10);
        for (int64_t j = 0; j < c.mixedFrames; ++j) {
            // Output frame j lies at source position j * rate / 44100.
            const double at = static_cast<double>(j) * c.rate / 44100.0;
            const int64_t index = static_cast<int64_t>(at);
            const int64_t next = std::min(index + 1, frames - 1);
            const double expected =
                (pcm.at(index, 0) + (pcm.at(next, 0) - pcm.at(index, 0)) * (at - index)) / 32768.0;
            ASSERT_NEAR(out[2 * j], expected, 1.5 / 32768) << "frame " << j;
            ASSERT_NEAR(out[2 * j + 1], expected + (c.channels == 2 ? 1.0 / 32768 : 0.0),
                        1.5 / 32768);
        }
        for (int64_t j = c.mixedFrames; j < c.mixedFrames + 10; ++j) {
            ASSERT_EQ(out[2 * j], 0.0f) << "frame " << j;
        }
        EXPECT_EQ(isSoundPlaying(sound), 0);
    }
}

TEST_F(Mix, TuneDecodingInTheBackgroundNeverSkipsOrGarbles) {
    // Six seconds is long enough to count as a tune.
    const Pcm pcm = pattern(6 * 44100);
    const int sound = load("tune.wav", pcm);
    EXPECT_EQ(soundstate::lengthMilliseconds(sound), 6000);
    setSoundLoopStart(2000, sound);
    playSound(sound, PLAY_LOOP, 1);

    // Mixed at once, while the decoder is still at work: frames that are not
    // there yet come out silent and the tune waits for them, so that with the
    // silence taken out the output is the tune from its first frame.
    const int64_t loopStart = 88200;
    std::vector<float> heard;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (static_cast<int64_t>(heard.size() / 2) < pcm.frames() + 50000 &&
           std::chrono::steady_clock::now() < giveUp) {
        const std::vector<float> out = render(1024);
        for (size_t i = 0; i < out.size(); i += 2) {
            if (out[i] != 0.0f || out[i + 1] != 0.0f) {
                heard.push_back(out[i]);
                heard.push_back(out[i + 1]);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const int64_t heardFrames = static_cast<int64_t>(heard.size() / 2);
    ASSERT_GE(heardFrames, pcm.frames() + 50000);
    const std::vector<float> expected = expectedVoice(pcm, loopStart, true, heardFrames);
    const int64_t at = firstDifference(heard, expected);
    EXPECT_EQ(at, -1) << "heard " << heard[2 * std::max<int64_t>(at, 0)] << ", expected "
                      << expected[2 * std::max<int64_t>(at, 0)];
    const int64_t position = loopStart + (heardFrames - pcm.frames()) % (pcm.frames() - loopStart);
    EXPECT_EQ(soundstate::positionMilliseconds(sound),
              static_cast<int>((position * 1000 + 22050) / 44100)); // nearest ms

    // Once buffered, the next second plays without waiting.
    audiomix::waitUntilBuffered(sound);
    const std::vector<float> rest = render(44100);
    for (size_t i = 0; i < rest.size(); ++i)
        ASSERT_NE(rest[i], 0.0f) << "sample " << i;
}

TEST_F(Mix, TuneVoicesStreamOnTheirOwnAndResumeWhereStopped) {
    const Pcm pcm = pattern(6 * 44100);
    const int tune = load("voices.wav", pcm);
    setSoundLoopStart(2000, tune);
    playSound(tune, PLAY_LOOP, 1);
    renderTune(tune, 30000);
    playSound(tune, PLAY_LOOP, 1); // a second voice, from the start
    const std::vector<float> both = renderTune(tune, 1000);
    for (int i = 0; i < 1000; ++i) {
        for (int c = 0; c < 2; ++c) {
            ASSERT_FLOAT_EQ(both[2 * i + c], full(pcm.at(30000 + i, c)) + full(pcm.at(i, c)))
                << "frame " << i;
        }
    }
    // Stopped, then played not from the start: the newest voice's place.
    stopSound(tune);
    renderTune(tune, 512);
    playSound(tune, PLAY_LOOP, 0);
    const std::vector<float> resumed = renderTune(tune, 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(resumed[2 * i], full(pcm.at(1000 + i, 0))) << "frame " << i;
}

// A tune file cut short after the game loaded it: the tune plays what there
// is, then loops from its loop start or ends there; the game is told once.
TEST_F(Mix, TuneCutShortWhileStreamingEndsOrLoopsAtWhatDecodes) {
    struct Case {
        const char* name;
        int format;
        int playType;
    };
    const Case cases[] = {
        {"cut-loop.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, PLAY_LOOP},
        {"cut-once.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, PLAY_ONCE},
        {"cut-loop.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, PLAY_LOOP},
    };
    const int64_t kept = 110250; // 2.5 s of the 6 s
    const Pcm pcm = pattern(6 * 44100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool wav = (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV;
        const std::string path = dir.wav(c.name, pcm, c.format);
        const int tune = loadSound(path.c_str(), 3, -1);
        ASSERT_EQ(soundstate::lengthMilliseconds(tune), 6000);
        setSoundLoopStart(1000, tune);
        // A WAV file keeps its header and the first 2.5 s; an Ogg file about
        // half its pages.
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        const off_t size = wav ? info.st_size - (pcm.frames() - kept) * 4 : info.st_size / 2;
        ASSERT_EQ(truncate(path.c_str(), size), 0);

        testing::internal::CaptureStderr();
        playSound(tune, c.playType, 1);
        const int64_t frames = 2 * pcm.frames();
        const std::vector<float> out = renderTune(tune, frames);
        playSound(tune, c.playType, 1); // and again: the damage is not news
        renderTune(tune, 1000);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.name), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

        const int length = soundstate::lengthMilliseconds(tune);
        if (wav) {
            EXPECT_EQ(length, 2500);
            Pcm cut = pcm;
            cut.samples.resize(kept * 2);
            const std::vector<float> expected =
                expectedVoice(cut, 44100, c.playType == PLAY_LOOP, frames);
            const int64_t at = firstDifference(out, expected);
            EXPECT_EQ(at, -1) << "heard " << out[2 * std::max<int64_t>(at, 0)] << ", expected "
                              << expected[2 * std::max<int64_t>(at, 0)];
        } else {
            EXPECT_GT(length, 1000);
            EXPECT_LT(length, 6000);
        }
        stopSound(tune);
        renderTune(tune, 512);
    }
}

} // namespace
} // namespace audiotest
